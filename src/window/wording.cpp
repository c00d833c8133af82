#include "window/wording.h"

namespace smetko::ui {

const Wording& windowsWording() {
    static const Wording wording{
        .recentDocumentsBox = "Vymazat obsah složky &Dokumenty v nabídce Start",
        .internetCacheBox = "Vymazat dočasné soubory sítě &Internet",
        .startAtLogonBox = "&Spustit čištění po každém startu Windows",
        .recentDocumentsRow = "Dokumenty v nabídce Start:",
        .recentDocumentsTip = "Vymazání obsahu složky Dokumenty v nabídce Start",
        .internetCacheRow = "Dočasné soubory sítě Internet:",
        .internetCacheTip = "Vymazání dočasných souborů sítě Internet",
        .entryNotCreated =
            "Zástupce ve složce Po spuštění se nepodařilo vytvořit, čištění se "
            "při startu Windows nespustí.",
        .entryNotRemoved =
            "Zástupce ve složce Po spuštění se nepodařilo odstranit, čištění se "
            "při startu Windows bude dál spouštět.",
        .chooseStartProfile =
            "Vyberte čištění, které se má spouštět po startu Windows, a pak nastavení "
            "uložte.",
        .usage =
            "Použití: Smetko.exe [/u1 | /u2 | /dry-run [/u1 | /u2]]\n"
            "\n"
            "Bez přepínače otevře Smetko hlavní okno.\n"
            "/u1, /u2 – spustí uložené čištění 1 nebo 2 a skončí; takto Smetko spouští "
            "zástupce ve složce Po spuštění.\n"
            "/dry-run [/u1 | /u2] – vypíše, co by čištění odstranilo (rychlé, nebo uložené 1 "
            "či 2), a nic nesmaže.\n"
            "/? – zobrazí tento návod.\n"
            "\n"
            "Nastavení jsou v registru, v klíči HKEY_CURRENT_USER\\Software\\Smetko; "
            "nastavení určená správcem v klíčích HKEY_LOCAL_MACHINE a HKEY_CURRENT_USER\\"
            "Software\\Policies\\Smetko.",
        .stepNames = {"Dočasné soubory", "Dokumenty v nabídce Start",
                      "Dočasné soubory sítě Internet", "Koše", "Vybraná složka"},
        .sizeUnitBase = 1024,
    };
    return wording;
}

const Wording& linuxWording() {
    static const Wording wording{
        .recentDocumentsBox = "Vymazat seznam &nedávných souborů",
        .internetCacheBox = "Vymazat &mezipaměť programů",
        .startAtLogonBox = "&Spustit čištění po každém přihlášení",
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
        .chooseStartProfile =
            "Vyberte čištění, které se má spouštět po přihlášení, a pak nastavení uložte.",
        .usage =
            "Použití: smetko [/u1 | /u2]\n"
            "\n"
            "Bez přepínače otevře Smetko hlavní okno.\n"
            "\n"
            "  /u1, /u2    spustí uložené čištění 1 nebo 2 bez dalších oken a skončí;\n"
            "              takto Smetko spouští položka automatického spuštění\n"
            "  --dry-run [/u1 | /u2]\n"
            "              vypíše, co by čištění odstranilo (rychlé, nebo uložené 1 či 2),\n"
            "              a nic nesmaže\n"
            "  --help      vypíše tento návod\n"
            "  --version   vypíše verzi programu\n"
            "\n"
            "Nastavení: $XDG_CONFIG_HOME/Smetko/Smetko.ini (obvykle ~/.config/Smetko/Smetko.ini)\n"
            "Nastavení určená správcem: /etc/smetko/policy.ini (závazná) a\n"
            "$XDG_CONFIG_DIRS/Smetko/Smetko.ini (doporučená, obvykle /etc/xdg/Smetko/Smetko.ini)\n",
        .stepNames = {"Dočasné soubory", "Nedávné soubory", "Mezipaměť programů", "Koš",
                      "Vybraná složka"},
        .sizeUnitBase = 1000,
    };
    return wording;
}

std::string profileCaption(const std::string& storedName, int number) {
    return storedName.empty() ? "Čištění " + std::to_string(number) : storedName;
}

}  // namespace smetko::ui
