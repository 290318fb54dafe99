// The interface's language for the code's texts: the program's catalogue
// (built from translations/kvo-tarvo_<tag>.ts into the program's resources)
// and Qt's own catalogue of its dialogs and buttons.
#pragma once

#include "core/texts.h"

#include <QString>
#include <QTranslator>

#include <string>

// The catalogues a language needs: the program's own (empty for the source
// language, whose texts are the code's) and Qt's, found in dir.
struct CatalogueFiles {
    QString program;  // a resource path, or empty
    QString qt;       // a file name without ".qm" (QTranslator's form)
    QString qtDir;
};
CatalogueFiles CataloguesOf(const std::string& language);

// Installs the language's catalogues into the running application and hands
// the core its text lookup; takes both back when it goes. One at a time.
class AppTranslations {
public:
    explicit AppTranslations(const std::string& language);
    ~AppTranslations();
    AppTranslations(const AppTranslations&) = delete;
    AppTranslations& operator=(const AppTranslations&) = delete;

    // What could not be loaded (for standard error); empty when all was.
    const QString& Problem() const { return m_problem; }

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
    QString m_problem;
};

// The lookup of the commands' answers: the program's catalogue of the
// scripts' language (English), loaded at the first call, for a
// ThreadTextLookup around a command.
TextLookup ScriptTextLookup();
