#include "ui/wording.h"

namespace smetko::ui {

const Wording& windowsWording() {
    static const Wording wording{
        .recentDocumentsBox = "Vymazat obsah složky Dokumenty v nabídce Start",
        .internetCacheBox = "Vymazat dočasné soubory sítě Internet",
        .startAtLogonBox = "Spustit čištění po každém startu Windows",
        .recentDocumentsRow = "Dokumenty v nabídce Start:",
        .recentDocumentsTip = "Vymyzání obsahu složky Dokumenty v nabídce Start",
        .internetCacheRow = "Dočasné soubory sítě Internet:",
        .internetCacheTip = "Vymazání dočasných souborů sítě Internet",
        .entryNotCreated =
            "Zástupce ve složce Po spuštění se nepodařilo vytvořit, čištění se "
            "při startu Windows nespustí.",
        .entryNotRemoved =
            "Zástupce ve složce Po spuštění se nepodařilo odstranit, čištění se "
            "při startu Windows bude dál spouštět.",
        .stepNames = {"Dočasné soubory", "Dokumenty v nabídce Start",
                      "Dočasné soubory sítě Internet", "Koše", "Vybraná složka"},
        .sizeUnitBase = 1024,
    };
    return wording;
}

const Wording& linuxWording() {
    static const Wording wording{
        .recentDocumentsBox = "Vymazat seznam nedávných souborů",
        .internetCacheBox = "Vymazat mezipaměť programů",
        .startAtLogonBox = "Spustit čištění po každém přihlášení",
        .recentDocumentsRow = "Nedávné soubory:",
        .recentDocumentsTip = "Vymazání seznamu nedávných souborů",
        .internetCacheRow = "Mezipaměť programů:",
        .internetCacheTip = "Vymazání mezipaměti programů",
        .entryNotCreated =
            "Položku automatického spuštění se nepodařilo vytvořit, čištění se "
            "po přihlášení nespustí.",
        .entryNotRemoved =
            "Položku automatického spuštění se nepodařilo odstranit, čištění se "
            "po přihlášení bude dál spouštět.",
        .stepNames = {"Dočasné soubory", "Nedávné soubory", "Mezipaměť programů", "Koš",
                      "Vybraná složka"},
        .sizeUnitBase = 1000,
    };
    return wording;
}

}  // namespace smetko::ui
