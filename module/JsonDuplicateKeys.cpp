#include "module/JsonDuplicateKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <string_view>
#include <vector>

namespace JsonDuplicateKeys {

namespace {

// Walks a document that is known to be well-formed, so it checks nothing but the names. The
// path to the value under way is kept as its steps and written out only for the member found,
// so that a deep document costs no more than its size.
class TScanner {
public:
    explicit TScanner(const QByteArray &document)
        : m_at(document.constData()), m_end(document.constData() + document.size()) {}

    std::optional<QString> Run() {
        // The JSON reader takes a UTF-8 byte order mark before the document.
        if (m_end - m_at >= 3 && std::string_view(m_at, 3) == "\xEF\xBB\xBF")
            m_at += 3;
        Value();
        return m_found;
    }

private:
    void Value() {
        SkipSpace();
        if (m_at == m_end || m_found)
            return;
        switch (*m_at) {
        case '{':
            Object();
            break;
        case '[':
            Array();
            break;
        case '"':
            String();
            break;
        default:
            while (m_at != m_end && !IsSpace(*m_at) && *m_at != ',' && *m_at != ']' && *m_at != '}')
                ++m_at;
        }
    }

    void Object() {
        ++m_at;
        QSet<QString> names;
        while (!m_found && Next('}')) {
            const QString name = String();
            SkipSpace();
            ++m_at; // the colon
            m_steps.push_back({name, false});
            if (names.contains(name)) {
                m_found = Path();
                return;
            }
            names.insert(name);
            Value();
            m_steps.pop_back();
        }
    }

    void Array() {
        ++m_at;
        for (int index = 0; !m_found && Next(']'); ++index) {
            m_steps.push_back({QStringLiteral("[%1]").arg(index), true});
            Value();
            if (!m_found)
                m_steps.pop_back();
        }
    }

    // "Parts[3].Level": member names joined by dots, list places in brackets.
    QString Path() const {
        QString path;
        for (const TStep &step : m_steps) {
            if (!path.isEmpty() && !step.IsPlace)
                path += QLatin1Char('.');
            path += step.Text;
        }
        return path;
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
    struct TStep {
        QString Text;
        // A place in a list, written in brackets, rather than a member's name.
        bool IsPlace;
    };

    std::vector<TStep> m_steps;
    std::optional<QString> m_found;
};

} // namespace

std::optional<QString> First(const QByteArray &document) {
    return TScanner(document).Run();
}

} // namespace JsonDuplicateKeys
