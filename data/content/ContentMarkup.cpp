// The documents written in markup: HTML (through QTextDocument) and RTF.
#include "data/content/ContentFormats.h"
#include "data/content/ContentText.h"

#include <QList>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVariant>
#include <cctype>

namespace ContentText::Formats {

namespace {

// A page read for its words only: nothing it refers to (style sheets, pictures) is loaded, as
// that could mean waiting for a drive or a share.
class WordsOnlyDocument final : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

QString html(const QByteArray& bytes)
{
    WordsOnlyDocument document;
    document.setHtml(decodeText(bytes));
    const QString title = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
    // a picture stands in the text as U+FFFC
    const QString body = document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed();
    return title.isEmpty() ? body : title + u'\n' + body;
}

namespace {

// The characters of an 8-bit code page, byte by byte: Windows-1252 unless the document names
// another one this Qt knows.
QString codePage(int number)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    for (const QByteArray& name :
         {QByteArray("windows-") + QByteArray::number(number), QByteArrayLiteral("windows-1252")}) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) {
            const QString table = decoder(all);
            if (table.size() == 256)
                return table;
        }
    }
    return QString::fromLatin1(all);
}

// What an RTF group keeps from the one it is in.
struct Group {
    bool hidden = false;     // a destination that holds no text of the document
    int unicodeFallback = 1; // \ucN: characters that stand in for the one given by \u
    bool fresh = true;       // nothing read in it yet: a control word here names a destination
};

bool isHiddenDestination(QByteArrayView word)
{
    static const QList<QByteArray> hidden =
        QByteArrayLiteral(
            "fonttbl colortbl stylesheet info pict object listtable listoverridetable "
            "rsidtbl generator themedata datastore latentstyles colorschememapping "
            "xmlnstbl revtbl filetbl fldinst bkmkstart bkmkend pgdsctbl")
            .split(' ');
    return hidden.contains(word);
}

class RtfReader {
public:
    explicit RtfReader(const QByteArray& bytes) : m_in(bytes), m_table(codePage(1252)) {}

    QString read()
    {
        m_groups.append(Group());
        while (m_at < m_in.size()) {
            const char c = m_in[m_at++];
            if (c == '{') {
                m_groups.append(m_groups.back());
                m_groups.back().fresh = true;
            } else if (c == '}') {
                if (m_groups.size() > 1)
                    m_groups.removeLast();
            } else if (c == '\\') {
                escape();
            } else if (c != '\r' && c != '\n') {
                character(m_table[uchar(c)]);
            }
        }
        return m_out.trimmed();
    }

private:
    Group& group() { return m_groups.back(); }

    void character(QChar c)
    {
        group().fresh = false;
        if (m_skip > 0)
            --m_skip;
        else if (!group().hidden)
            m_out += c;
    }

    void escape()
    {
        if (m_at >= m_in.size())
            return;
        const char c = m_in[m_at];
        if (std::isalpha(uchar(c)))
            return controlWord();
        ++m_at;
        if (c == '\'')
            return hexByte();
        if (c == '*')
            group().hidden = true;
        else if (c == '\\' || c == '{' || c == '}')
            character(QLatin1Char(c));
        else if (c == '~')
            character(u' ');
        else if (c == '\r' || c == '\n')
            character(u'\n');
        group().fresh = false;
    }

    // \'hh: exactly two hex digits (toInt would take a sign too)
    void hexByte()
    {
        const QByteArray hex = m_in.mid(m_at, 2);
        m_at += hex.size();
        if (hex.size() == 2 && std::isxdigit(uchar(hex[0])) && std::isxdigit(uchar(hex[1])))
            character(m_table[hex.toInt(nullptr, 16)]);
    }

    void controlWord()
    {
        const qsizetype start = m_at;
        while (m_at < m_in.size() && std::isalpha(uchar(m_in[m_at])))
            ++m_at;
        const QByteArrayView word(m_in.constData() + start, m_at - start);
        const qsizetype numberStart = m_at;
        if (m_at < m_in.size() && m_in[m_at] == '-')
            ++m_at;
        while (m_at < m_in.size() && std::isdigit(uchar(m_in[m_at])) && m_at - numberStart < 10)
            ++m_at;
        const bool hasNumber = m_at > numberStart;
        const int number = hasNumber ? m_in.mid(numberStart, m_at - numberStart).toInt() : 0;
        if (m_at < m_in.size() && m_in[m_at] == ' ')
            ++m_at;
        apply(word, hasNumber, number);
    }

    void apply(QByteArrayView word, bool hasNumber, int number)
    {
        if (group().fresh && isHiddenDestination(word))
            group().hidden = true;
        group().fresh = false;
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
            return character(u'\n');
        if (word == "tab" || word == "cell")
            return character(u' ');
        if (word == "u" && hasNumber) {
            character(QChar(char16_t(number < 0 ? number + 65536 : number)));
            m_skip = group().unicodeFallback;
        } else if (word == "uc" && hasNumber) {
            group().unicodeFallback = qBound(0, number, 10);
        } else if (word == "ansicpg" && hasNumber) {
            m_table = codePage(number);
        } else if (word == "bin" && hasNumber && number > 0) {
            m_at = std::min<qsizetype>(m_in.size(), m_at + number);
        }
    }

    const QByteArray& m_in;
    qsizetype m_at = 0;
    QString m_table;
    QList<Group> m_groups;
    int m_skip = 0; // fallback characters of a \u still to leave out
    QString m_out;
};

} // namespace

QString rtf(const QByteArray& bytes)
{
    if (!bytes.startsWith("{\\rtf"))
        return {};
    return RtfReader(bytes).read();
}

} // namespace ContentText::Formats
