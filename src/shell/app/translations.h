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

// Installs the language's catalogues into the running application, and is
// the core's texts in that language (Ports::texts): the core's texts go
// through the same catalogues as the shell's. Takes them back when it goes.
// One at a time.
class AppTranslations : public Texts {
public:
    explicit AppTranslations(const std::string& language);
    ~AppTranslations() override;
    AppTranslations(const AppTranslations&) = delete;
    AppTranslations& operator=(const AppTranslations&) = delete;

    std::string LookUp(const char* context, const char* source) const override;

    // What could not be loaded (for standard error); empty when all was.
    const QString& Problem() const { return m_problem; }

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
    QString m_problem;
};

// The core's texts in one language from the program's catalogue alone, apart
// from the installed ones: the script commands answer in the scripts'
// language (English) whatever the window speaks.
class CatalogueTexts : public Texts {
public:
    explicit CatalogueTexts(const std::string& language);
    CatalogueTexts(const CatalogueTexts&) = delete;
    CatalogueTexts& operator=(const CatalogueTexts&) = delete;

    std::string LookUp(const char* context, const char* source) const override;
    // What could not be loaded; empty when all was.
    const QString& Problem() const { return m_problem; }

private:
    QTranslator m_catalogue;
    QString m_problem;
};
