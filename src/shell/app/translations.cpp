#include "shell/app/translations.h"

#include "core/profile/language.h"
#include "core/texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

CatalogueTexts::CatalogueTexts(const std::string& language)
{
    const QString file = CataloguesOf(language).program;
    if (!file.isEmpty() && !m_catalogue.load(file))
        m_problem = QStringLiteral("no catalogue %1").arg(file);
}

std::string CatalogueTexts::LookUp(const char* context, const char* source) const
{
    return m_catalogue.translate(context, source).toStdString();
}

CatalogueFiles CataloguesOf(const std::string& language)
{
    CatalogueFiles files;
    const QString tag = QString::fromStdString(language);
    if (language != kSourceLanguage)
        files.program = QStringLiteral(":/i18n/kvo-tarvo_%1.qm").arg(tag);
    // Qt's catalogues are named by tag too: qtbase_zh_CN, qtbase_en.
    files.qt = QStringLiteral("qtbase_%1").arg(tag);
    files.qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return files;
}

AppTranslations::AppTranslations(const std::string& language)
{
    const CatalogueFiles files = CataloguesOf(language);
    if (!files.program.isEmpty()) {
        // Built into the program, so a missing one is a broken build: the
        // window then speaks the source language rather than not at all.
        if (m_program.load(files.program))
            m_programInstalled = QCoreApplication::installTranslator(&m_program);
        else
            m_problem = QStringLiteral("no catalogue %1").arg(files.program);
    }
    // Qt's own texts (the file dialog, OK and Cancel) come from the
    // distribution's Qt translations; without them Qt speaks English.
    if (m_qt.load(files.qt, files.qtDir))
        m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
}

AppTranslations::~AppTranslations()
{
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_programInstalled)
        QCoreApplication::removeTranslator(&m_program);
}

std::string AppTranslations::LookUp(const char* context, const char* source) const
{
    return QCoreApplication::translate(context, source).toStdString();
}
