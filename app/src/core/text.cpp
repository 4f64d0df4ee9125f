#include "src/core/text.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavora {

bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Mostly ASCII: sixteen bytes at a time while no byte has its high bit set.
        while (n - i >= 16) {
            std::uint64_t words[2];
            std::memcpy(words, p + i, sizeof words);
            if (((words[0] | words[1]) & 0x8080808080808080u) != 0)
                break;
            i += 16;
        }
        if (i == n)
            break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // Bounds of the second byte exclude overlong forms, surrogates and > U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes)
{
    if (!isValidUtf8(bytes))
        return std::nullopt;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Stateless: the default decoder keeps a cut-off sequence at the end as pending state
    // instead of reporting it (the check above covers it too). ConvertInitialBom: the one BOM
    // is gone already, so a second one is content and stays.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {

// Position just after the first `n` clusters, or the end of the text.
qsizetype clusterEnd(QStringView text, qsizetype n)
{
    if (n <= 0 || text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    qsizetype pos = 0;
    while (count < n && (pos = finder.toNextBoundary()) != -1)
        ++count;
    return pos == -1 ? text.size() : pos;
}

} // namespace

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemeLeft(QStringView text, qsizetype n)
{
    return text.first(clusterEnd(text, n)).toString();
}

int compareCodeUnits(QStringView a, QStringView b)
{
    const std::u16string_view left(a.utf16(), size_t(a.size()));
    const std::u16string_view right(b.utf16(), size_t(b.size()));
    const int result = left.compare(right);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool lessCodeUnits(QStringView a, QStringView b)
{
    return compareCodeUnits(a, b) < 0;
}

QString countedNoun(qsizetype count, const QString& singular)
{
    return QString::number(count) + u' ' + singular +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

} // namespace tavora
