/*
 * Judges object keys as text and turns them into file paths. objectKeyProblem checks the key as a
 * whole, then each segment, both as written and after one percent-decoding, and returns the first
 * problem found. objectPath does not call it: it joins and normalises by itself, so callers that
 * need the reason for a refusal have to ask objectKeyProblem first.
 */
#include "storage_keys.h"

#include <QDir>
#include <QStringList>
#include <QUrl>

namespace tavora::backend {

namespace {

QString segmentProblem(const QString& segment)
{
    if (segment.isEmpty()) {
        return QStringLiteral("empty path segment");
    }
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
        return QStringLiteral("relative path segment");
    }
    // Counted in UTF-8 bytes, not QChars: 128 times "ü" is 256 bytes and is refused.
    if (segment.toUtf8().size() > kMaxKeySegmentBytes) {
        return QStringLiteral("path segment longer than %1 bytes").arg(kMaxKeySegmentBytes);
    }
    for (const QChar c : segment) {
        if (c == QLatin1Char('\\')) {
            return QStringLiteral("backslash");
        }
        // The category test adds the C1 range, such as U+0085, to the ASCII controls.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) {
            return QStringLiteral("control character");
        }
    }
    return {};
}

} // namespace

QString objectKeyProblem(const QString& key)
{
    if (key.isEmpty()) {
        return QStringLiteral("empty key");
    }
    if (key.toUtf8().size() > kMaxObjectKeyBytes) {
        return QStringLiteral("key longer than %1 bytes").arg(kMaxObjectKeyBytes);
    }
    if (key.startsWith(QLatin1Char('/'))) {
        return QStringLiteral("absolute path");
    }
    // split keeps empty parts, so "a//b" and "a/b/" reach segmentProblem with an empty segment.
    for (const QString& segment : key.split(QLatin1Char('/'))) {
        QString problem = segmentProblem(segment);
        if (problem.isEmpty()) {
            // A client or proxy that decodes once more must not find a traversal either.
            const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
            // The slash is looked for here because segmentProblem does not test for one:
            // "a%2f..%2fb" decodes to "a/../b", which it would accept as a single name.
            if (decoded != segment) {
                problem = decoded.contains(QLatin1Char('/')) ? QStringLiteral("encoded slash")
                                                             : segmentProblem(decoded);
            }
        }
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

QString objectPath(const QString& bucketDir, const QString& key)
{
    const QString root = QDir::cleanPath(bucketDir);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + key);
    // The slash belongs to the prefix: with root "/data/b", the path "/data/b2/x" begins with the
    // root's text but lies outside it. An empty key cleans to the root itself and fails here too.
    if (!path.startsWith(root + QLatin1Char('/'))) {
        return {};
    }
    return path;
}

} // namespace tavora::backend
