/*
 * Starts the program in a fixed order. It claims the single instance, names the organization and
 * application for QSettings, and asks for the language when none was confirmed. Then it loads the
 * languages, Qt's translation and the settings.
 */
#include "app/orvanta_app.h"

#include "app/dlg_language_select.h"
#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/user_folder.h"
#include "platform/locale_id.h"
#include "platform/single_instance.h"
#include "platform/startup_trace.h"

#include <QCoreApplication>

#include <cstdio>

COrvantaApp::COrvantaApp() = default;
COrvantaApp::~COrvantaApp() = default;

bool COrvantaApp::InitInstance()
{
    QString noPrivateFolder;
    const QString channelFolder = PrivateChannelFolder(&noPrivateFolder);
    // Without a private folder, the reason is printed and startup goes on with an empty folder.
    if (channelFolder.isEmpty()) {
        std::fprintf(stderr, "orvanta: %s\n", qPrintable(noPrivateFolder));
    }
    instance_ = std::make_unique<SingleInstance>(SingleInstance::ExecutableName(), channelFolder);
    // When the claim fails, startup ends before any setting or language is touched.
    if (!instance_->Claim()) {
        return false;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Tamro"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    UseUserFolderWhenInstalled();

    if (!HasSetDefaultLanguage()) {
        CDlgLanguageSelect dialog(SystemLocaleId());
        // The dialog's result is ignored. A cancel leaves the mark unset, so the question comes
        // again at the next start, and LoadLanguages below reads whatever was stored.
        dialog.exec();
    }
    startup_trace::Mark("single-instance");
    theLanguage.LoadLanguages();
    UseQtTranslation(theLanguage.CurrentName());
    LoadSettings();
    CreateFolderTree(AppFolder() + QStringLiteral("Temp"));
    startup_trace::Mark("language-and-settings");

    return true;
}
