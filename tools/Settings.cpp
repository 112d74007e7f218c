#include "Settings.h"

#include <QSettings>
#include <QString>
#include <memory>
#include <string_view>

namespace morvex {

namespace {

constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";

std::string_view RootKeyOf(const std::string& abbreviation) {
    struct Root {
        std::string_view abbreviation;
        std::string_view key;
    };
    static constexpr Root roots[] = {
        {"HCR", "HKEY_CLASSES_ROOT"}, {"HCU", kCurrentUser},          {"HLM", "HKEY_LOCAL_MACHINE"},
        {"HU", "HKEY_USERS"},         {"HCC", "HKEY_CURRENT_CONFIG"},
    };
    for (const Root& root : roots) {
        if (abbreviation == root.abbreviation) {
            return root.key;
        }
    }
    return kCurrentUser;
}

std::unique_ptr<QSettings> OpenStore(std::string_view rootKey) {
    QSettings::Scope scope =
        rootKey == kCurrentUser ? QSettings::UserScope : QSettings::SystemScope;
    auto store = std::make_unique<QSettings>(QSettings::IniFormat, scope, "morvex32", "registry");
    store->setFallbacksEnabled(false);
    return store;
}

QString SettingsKey(std::string_view rootKey, const std::string& keyPath,
                    const std::string& valueName) {
    QString key = QString::fromUtf8(rootKey.data(), static_cast<qsizetype>(rootKey.size()));
    for (const QString& part : QString::fromStdString(keyPath).split('\\', Qt::SkipEmptyParts)) {
        key += '/' + part;
    }
    return key + '/' + QString::fromStdString(valueName);
}

} // namespace

std::string ReadRegString(const std::string& root, const std::string& keyPath,
                          const std::string& valueName) {
    std::string_view rootKey = RootKeyOf(root);
    auto store = OpenStore(rootKey);
    QVariant value = store->value(SettingsKey(rootKey, keyPath, valueName));
    // An INI file keeps no types: what it holds reads back as text, whatever was
    // written. Only a list, which has no single text, reads as empty.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList) {
        return {};
    }
    return value.toString().toStdString();
}

bool WriteRegInteger(const std::string& keyPath, const std::string& valueName, int value) {
    auto store = OpenStore(kCurrentUser);
    const QString key = SettingsKey(kCurrentUser, keyPath, valueName);
    // Writing the store syncs it to disk, which after a large conversion waits for
    // that file's data too: a value that is already stored is not written again.
    if (store->value(key).toString() == QString::number(value)) {
        return store->status() == QSettings::NoError;
    }
    store->setValue(key, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

} // namespace morvex
