/*
 * Finds the translation calls in C++, QML and JavaScript sources and lists the context and key of
 * each call that gives them as literals. The constructor does the whole job: tokenize() turns the
 * source into words, strings and punctuation with their lines, then findUses() walks the tokens
 * once. For C++ it keeps a stack of brace scopes on the way, from which enclosingClass() takes the
 * context of a plain tr(); script files use the file's name instead. scanDirectory() runs one
 * scanner per file and joins the results.
 */
#include "TranslationKeyScanner.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || c.isDigit();
}

// Calls whose first argument is the key; the context comes from the code
// around them.
bool takesKeyOnly(const QString &name)
{
    return name == QLatin1String("tr") || name == QLatin1String("trUtf8")
        || name == QLatin1String("qsTr") || name == QLatin1String("QT_TR_NOOP")
        || name == QLatin1String("QT_TR_NOOP_UTF8");
}

// Calls that name the context first and the key second.
bool takesContextAndKey(const QString &name)
{
    return name == QLatin1String("translate") || name == QLatin1String("qsTranslate")
        || name == QLatin1String("QT_TRANSLATE_NOOP") || name == QLatin1String("QT_TRANSLATE_NOOP3")
        || name == QLatin1String("QT_TRANSLATE_NOOP_UTF8");
}

// Reads the quoted text that starts at *i (the opening quote) up to its
// closing quote, decoding escapes; leaves *i after the closing quote.
QString readQuoted(const QString &source, int *i, int *line)
{
    const QChar quote = source.at(*i);
    QString text;
    // A quote that is not closed runs to the end of the source and leaves *i one past it, so
    // callers must test *i < size before reading on.
    for (++*i; *i < source.size() && source.at(*i) != quote; ++*i) {
        QChar next = source.at(*i);
        if (next == QLatin1Char('\\') && *i + 1 < source.size()) {
            next = source.at(++*i);
            if (next == QLatin1Char('n'))
                next = QLatin1Char('\n');
            else if (next == QLatin1Char('t'))
                next = QLatin1Char('\t');
            else if (next == QLatin1Char('r'))
                next = QLatin1Char('\r');
        }
        // Looks at the source character as well, because an escaped \n also decodes to a line
        // break but its source character is "n" and the line does not change.
        if (next == QLatin1Char('\n') && source.at(*i) == QLatin1Char('\n'))
            ++*line;
        text.append(next);
    }
    ++*i;
    return text;
}

} // namespace

TranslationKeyScanner::TranslationKeyScanner(const QString &fileName, const QString &source)
    : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    m_script = suffix == QLatin1String("qml") || suffix == QLatin1String("js");
    // "CopyForm.ui.qml" is the context "CopyForm.ui".
    m_fileContext = info.completeBaseName();
    // m_script and m_fileContext must be set by now: tokenize() reads the first to judge single
    // quotes, and findUses() reads both.
    tokenize(source);
    findUses();
}

void TranslationKeyScanner::tokenize(const QString &source)
{
    int line = 1;
    const int size = source.size();
    int i = 0;
    // Past the end this gives a null character, which matches none of the tests, so looking one
    // ahead from the last character is allowed.
    auto at = [&](int index) { return index < size ? source.at(index) : QChar(); };
    while (i < size) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            // Stops at the line break and leaves it to the main loop, which counts it.
            while (i < size && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            i += 2;
            while (
                i < size && !(source.at(i) == QLatin1Char('*') && at(i + 1) == QLatin1Char('/'))) {
                if (source.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            i += 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('\'')) {
            // readQuoted() moves line on when the text spans several lines; the token keeps the
            // line it began on.
            const int startLine = line;
            const QString text = readQuoted(source, &i, &line);
            // A C++ character literal is no string; a template string may
            // hold expressions, so it is never a literal key.
            if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && m_script))
                m_tokens.append({ Token::String, text, startLine });
            else if (c == QLatin1Char('`'))
                m_tokens.append({ Token::Punctuation, QStringLiteral("`"), startLine });
        } else if (isWordStart(c) || c.isDigit()) {
            const int start = i;
            // Numbers may carry digit separators (1'000) and suffixes.
            const bool number = c.isDigit();
            // Without the quote in this test, the one in 1'000 would open a character literal and
            // swallow the code up to the next quote.
            while (i < size
                && (isWordPart(source.at(i))
                    || (number
                        && (source.at(i) == QLatin1Char('.')
                            || source.at(i) == QLatin1Char('\'')))))
                ++i;
            m_tokens.append({ Token::Word, source.mid(start, i - start), line });
        } else if (c == QLatin1Char(':') && at(i + 1) == QLatin1Char(':')) {
            // Kept as one token, so that the scope and context tests can find a class name by
            // looking a single token to either side.
            m_tokens.append({ Token::Punctuation, QStringLiteral("::"), line });
            i += 2;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('>')) {
            m_tokens.append({ Token::Punctuation, QStringLiteral("->"), line });
            i += 2;
        } else {
            m_tokens.append({ Token::Punctuation, QString(c), line });
            ++i;
        }
    }
}

// Reads the arguments of the call whose "(" is token `open`. Each argument
// that is a literal (adjacent literals in C++, literals joined by "+" in
// script) gives its text; any other argument gives a null string.
bool TranslationKeyScanner::readArguments(int open, QVector<QString> *literals) const
{
    // The call's own "(" is not counted, so depth 0 means directly between its parentheses, and a
    // closing token met there ends the call.
    int depth = 0;
    QString literal;
    bool onlyLiterals = true;
    bool empty = true;
    for (int i = open + 1; i < m_tokens.size(); ++i) {
        const Token &token = m_tokens.at(i);
        const bool opens = token.kind == Token::Punctuation
            && (token.text == QLatin1String("(") || token.text == QLatin1String("[")
                || token.text == QLatin1String("{"));
        const bool closes = token.kind == Token::Punctuation
            && (token.text == QLatin1String(")") || token.text == QLatin1String("]")
                || token.text == QLatin1String("}"));
        if (depth == 0
            && ((token.kind == Token::Punctuation && token.text == QLatin1String(",")) || closes)) {
            // For tr("Copies", nullptr, n) this gives "Copies" and two null strings. A call
            // without arguments gives one null string.
            literals->append(onlyLiterals && !empty ? literal : QString());
            if (closes)
                return true;
            literal.clear();
            onlyLiterals = true;
            empty = true;
            continue;
        }
        if (opens)
            ++depth;
        else if (closes)
            --depth;
        empty = false;
        // Brackets fall through to the last branch, so an argument with a nested call or list is
        // not a literal, even if it holds strings.
        if (token.kind == Token::String && depth == 0)
            literal += token.text;
        else if (!(m_script && depth == 0 && token.text == QLatin1String("+")))
            onlyLiterals = false;
    }
    // The tokens ran out before the call was closed; the caller drops the use.
    return false;
}

QString TranslationKeyScanner::enclosingClass() const
{
    // Goes from the innermost scope outwards past blocks and namespaces, so a tr() in an "if"
    // inside Panel::show() gets "Panel". Outside a class or member function the file's base name
    // serves.
    for (int i = m_scopes.size() - 1; i >= 0; --i) {
        const Scope &scope = m_scopes.at(i);
        if (scope.kind == ScopeKind::Class || scope.kind == ScopeKind::MemberFunction)
            return scope.name;
    }
    return m_fileContext;
}

// Names the scope a "{" opens from the tokens of the statement before it:
// a namespace, a class body, a member function ("Class::name(...) {"), or any
// other block, which keeps the context around it.
void TranslationKeyScanner::openScope(int brace)
{
    Scope scope { ScopeKind::Block, QString() };
    // Member functions are looked for at this level only. Inside a body, a statement such as
    // Panel::run([] { would otherwise look like the definition of one.
    const bool atNamespaceLevel
        = m_scopes.isEmpty() || m_scopes.last().kind == ScopeKind::Namespace;
    int firstParen = -1;
    for (int i = m_statementStart; i < brace; ++i) {
        const Token &token = m_tokens.at(i);
        if (token.kind == Token::Punctuation && token.text == QLatin1String("(")) {
            firstParen = i;
            break;
        }
    }
    for (int i = m_statementStart; i < brace; ++i) {
        const Token &token = m_tokens.at(i);
        if (token.kind != Token::Word)
            continue;
        if (token.text == QLatin1String("namespace")) {
            scope.kind = ScopeKind::Namespace;
            break;
        }
        // Tested before "class", so that "enum class Mode {" stays a plain block and does not
        // become a class named Mode.
        if (token.text == QLatin1String("enum"))
            break;
        // A "(" earlier in the statement means that "struct" belongs to a parameter or return type
        // of a function, not to a class body.
        if ((token.text == QLatin1String("class") || token.text == QLatin1String("struct"))
            && firstParen < 0 && i + 1 < brace && m_tokens.at(i + 1).kind == Token::Word) {
            scope = { ScopeKind::Class, m_tokens.at(i + 1).text };
            break;
        }
    }
    if (scope.kind == ScopeKind::Block && atNamespaceLevel) {
        // The first "Class::name(" (or "Class::~Class(") outside parentheses.
        int depth = 0;
        // Four tokens are the least a match needs: class, "::", name and "(". In
        // "Outer::Panel::show() {" the first try fails, as "::" follows Panel where "(" is wanted;
        // the next one gives "Panel".
        for (int i = m_statementStart; i + 3 < brace; ++i) {
            const Token &token = m_tokens.at(i);
            if (token.kind == Token::Punctuation) {
                if (token.text == QLatin1String("("))
                    ++depth;
                else if (token.text == QLatin1String(")"))
                    --depth;
                continue;
            }
            if (depth != 0 || m_tokens.at(i + 1).text != QLatin1String("::"))
                continue;
            int name = i + 2;
            if (m_tokens.at(name).text == QLatin1String("~"))
                ++name;
            if (name + 1 < brace && m_tokens.at(name).kind == Token::Word
                && m_tokens.at(name + 1).text == QLatin1String("(")) {
                scope = { ScopeKind::MemberFunction, token.text };
                break;
            }
        }
    }
    // Plain blocks are pushed too, since findUses() removes one scope for each "}" and the stack
    // must stay in step with the braces.
    m_scopes.append(scope);
}

void TranslationKeyScanner::findUses()
{
    for (int i = 0; i < m_tokens.size(); ++i) {
        const Token &token = m_tokens.at(i);
        if (token.kind == Token::Punctuation) {
            if (token.text == QLatin1String("{")) {
                if (!m_script)
                    openScope(i);
                // Set after openScope(), which still needs the old start to read the tokens in
                // front of the brace.
                m_statementStart = i + 1;
            } else if (token.text == QLatin1String("}")) {
                // The test for an empty stack lets a source with more closing than opening braces
                // pass.
                if (!m_script && !m_scopes.isEmpty())
                    m_scopes.removeLast();
                m_statementStart = i + 1;
            } else if (token.text == QLatin1String(";")) {
                m_statementStart = i + 1;
            }
            continue;
        }
        if (token.kind != Token::Word || i + 1 >= m_tokens.size()
            || m_tokens.at(i + 1).text != QLatin1String("("))
            continue;
        const bool keyOnly = takesKeyOnly(token.text);
        if (!keyOnly && !takesContextAndKey(token.text))
            continue;
        // The token before the name decides the context of a plain tr(): "Panel::tr(" names its
        // class two tokens back, while "other->tr(" is left out.
        const QString before = i > 0 ? m_tokens.at(i - 1).text : QString();
        QString context;
        if (keyOnly) {
            if (m_script)
                context = m_fileContext;
            else if (before == QLatin1String("::") && i > 1)
                context = m_tokens.at(i - 2).text;
            else if (before == QLatin1String(".") || before == QLatin1String("->"))
                continue; // another object's tr(): its class is not known here
            else
                context = enclosingClass();
        }
        QVector<QString> arguments;
        if (!readArguments(i + 1, &arguments))
            continue;
        QString key;
        if (keyOnly) {
            key = arguments.value(0);
        } else {
            // The context is the first argument here. With a single argument value(1) gives a null
            // string, and the use is dropped below.
            context = arguments.value(0);
            key = arguments.value(1);
        }
        // Null stands for an argument that is not a literal. This also drops declarations such as
        // tr(const char *text), whose parameters look like arguments.
        if (context.isNull() || key.isNull())
            continue;
        // The line is that of the call's name, even when the key stands on a later line.
        m_uses.append({ context, key, m_fileName, token.line });
    }
}

QVector<KeyUse> TranslationKeyScanner::scanDirectory(const QString &path)
{
    QVector<KeyUse> uses;
    const QStringList patterns { QStringLiteral("*.cpp"), QStringLiteral("*.h"),
        QStringLiteral("*.qml"), QStringLiteral("*.js") };
    // Descends into subfolders. The files come in the order the iterator finds them, which is not
    // sorted, and so do the uses.
    QDirIterator files(path, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = files.next();
        QFile file(name);
        // A file that cannot be opened is passed over without a report, so its keys are absent
        // from the result.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        uses += TranslationKeyScanner(name, QString::fromUtf8(file.readAll())).uses();
    }
    return uses;
}
