#include "platform/linux/ini_settings_store.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include "platform/linux/environment.h"

namespace smetko {
namespace {

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString address(std::string_view section, std::string_view key) {
    return qt(section) + QLatin1Char('/') + qt(key);
}

}  // namespace

IniSettingsStore::IniSettingsStore(std::string filePath) : path_(std::move(filePath)) {}

std::string IniSettingsStore::defaultPath() {
    return linux_env::configHome() + "/Smetko/Smetko.ini";
}

std::string IniSettingsStore::readSetting(std::string_view section, std::string_view key) {
    const QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    const QVariant value = file.value(address(section, key));
    // Anything the program does not write itself (lists, byte arrays) reads as "".
    if (value.typeId() != QMetaType::QString) return {};
    return value.toString().toStdString();
}

bool IniSettingsStore::writeSetting(std::string_view section, std::string_view key,
                                    std::string_view value) {
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    if (!file.isWritable()) return false;
    const QString name = address(section, key);
    const QVariant before = file.value(name);
    file.setValue(name, qt(value));
    file.sync();
    // FormatError only says that a damaged file was read (what could be read is kept, and the
    // file is rewritten clean); AccessError is a write that did not happen.
    if (file.status() != QSettings::AccessError) return true;
    // QSettings keeps unsaved changes in a per-process cache of the file, where the next reader
    // would see them and the next successful sync would write them. Put the old value back.
    if (before.isValid()) {
        file.setValue(name, before);
    } else {
        file.remove(name);
    }
    return false;
}

}  // namespace smetko
