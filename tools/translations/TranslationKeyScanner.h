#pragma once

#include <QString>
#include <QVector>

// One place where code hands a literal key to Qt's translator.
struct KeyUse
{
    QString context;
    QString key;
    QString file;
    int line;
};

// Finds the literal keys that C++ (tr, QObject::tr, QCoreApplication::translate,
// QT_TR_NOOP, QT_TRANSLATE_NOOP) and QML or JavaScript (qsTr, qsTranslate,
// QT_TR_NOOP, QT_TRANSLATE_NOOP) hand to the translator, each with the context
// the translator will be asked for: the one named in the call; for qsTr the
// file's name without ".qml" or ".js" (so "CopyForm.ui"); for tr the class whose
// body or member function holds the call. Comments and the insides of other
// strings are skipped; a key that is not a literal (a variable) is not a use.
class TranslationKeyScanner
{
public:
    TranslationKeyScanner(const QString &fileName, const QString &source);

    const QVector<KeyUse> &uses() const { return m_uses; }

    // Every use in the C++, QML and JavaScript files below a directory.
    static QVector<KeyUse> scanDirectory(const QString &path);

private:
    struct Token
    {
        enum Kind { Word, String, Punctuation } kind;
        QString text;
        int line;
    };

    void tokenize(const QString &source);
    void findUses();
    bool readArguments(int open, QVector<QString> *literals) const;
    QString enclosingClass() const;
    void openScope(int brace);

    enum class ScopeKind { Namespace, Class, MemberFunction, Block };
    struct Scope
    {
        ScopeKind kind;
        QString name;
    };

    QString m_fileName;
    QString m_fileContext;
    bool m_script; // QML or JavaScript rather than C++
    QVector<Token> m_tokens;
    QVector<Scope> m_scopes;
    int m_statementStart = 0;
    QVector<KeyUse> m_uses;
};
