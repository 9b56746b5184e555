#pragma once
// The part of the device's provisioning documents (_setup.xml in a cabinet) that the simulated
// device's installer applies: folders made, files extracted from the cabinet, shortcuts, and
// registry values. Folder macros (%CE1% and the like, %InstallDir%) are expanded to device paths;
// whether those paths stay inside the device is the installer's check. Anything outside this
// subset, a document type declaration included, refuses the whole document.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct ProvisionedFile {
    QString target;  // device path
    QString source;  // name of the file in the cabinet
};

struct ProvisionedShortcut {
    QString path;    // device path of the shortcut file
    QString target;  // device path it starts
};

struct ProvisionedValue {
    uint32_t root = 0;
    QString key;
    QString name;
    bool dword = false;
    uint32_t number = 0;
    QString text;
};

struct ProvisioningPlan {
    QStringList folders;
    std::vector<ProvisionedFile> files;
    std::vector<ProvisionedShortcut> shortcuts;
    std::vector<ProvisionedValue> values;
};

bool ParseProvisioning(const QByteArray& document, ProvisioningPlan& plan, QString& error);
