#include "module/JsonDuplicateKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace JsonDuplicateKeys {

namespace {

QString Member(const QString &path, const QString &name) {
    return path.isEmpty() ? name : path + QLatin1Char('.') + name;
}

// Walks a document that is known to be well-formed, so it checks nothing but the names.
class TScanner {
public:
    explicit TScanner(const QByteArray &document)
        : m_at(document.constData()), m_end(document.constData() + document.size()) {}

    std::optional<QString> Run() {
        Value(QString());
        return m_found;
    }

private:
    void Value(const QString &path) {
        SkipSpace();
        if (m_at == m_end || m_found)
            return;
        switch (*m_at) {
        case '{':
            Object(path);
            break;
        case '[':
            Array(path);
            break;
        case '"':
            String();
            break;
        default:
            while (m_at != m_end && !IsSpace(*m_at) && *m_at != ',' && *m_at != ']' && *m_at != '}')
                ++m_at;
        }
    }

    void Object(const QString &path) {
        ++m_at;
        QSet<QString> names;
        while (!m_found && Next('}')) {
            const QString name = String();
            SkipSpace();
            ++m_at; // the colon
            const QString member = Member(path, name);
            if (names.contains(name)) {
                m_found = member;
                return;
            }
            names.insert(name);
            Value(member);
        }
    }

    void Array(const QString &path) {
        ++m_at;
        for (int index = 0; !m_found && Next(']'); ++index)
            Value(QStringLiteral("%1[%2]").arg(path).arg(index));
    }

    // Steps over a comma; false, past the closing bracket, at the end of the object or list.
    bool Next(char closing) {
        SkipSpace();
        if (m_at != m_end && *m_at == ',') {
            ++m_at;
            SkipSpace();
        }
        if (m_at == m_end)
            return false;
        if (*m_at == closing) {
            ++m_at;
            return false;
        }
        return true;
    }

    QString String() {
        const char *start = m_at;
        ++m_at;
        bool escaped = false;
        while (m_at != m_end && *m_at != '"') {
            if (*m_at == '\\') {
                escaped = true;
                ++m_at;
            }
            if (m_at != m_end)
                ++m_at;
        }
        if (m_at != m_end)
            ++m_at;
        const QByteArray quoted(start, m_at - start);
        if (!escaped)
            return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        // Escapes are rare in names: the JSON reader itself takes them apart.
        return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void SkipSpace() {
        while (m_at != m_end && IsSpace(*m_at))
            ++m_at;
    }

    const char *m_at;
    const char *m_end;
    std::optional<QString> m_found;
};

} // namespace

std::optional<QString> First(const QByteArray &document) {
    return TScanner(document).Run();
}

} // namespace JsonDuplicateKeys
