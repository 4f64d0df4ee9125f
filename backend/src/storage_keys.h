#pragma once

#include <QString>

namespace tavora::backend {

constexpr qsizetype kMaxObjectKeyBytes = 1024;
// A segment becomes a file or folder name, which file systems keep to NAME_MAX bytes.
constexpr qsizetype kMaxKeySegmentBytes = 255;

// Why `key` cannot name an object inside its bucket, or an empty text when it can. Keys are
// relative, '/'-separated, and every segment must stay a plain file or folder name even after
// another round of percent-decoding.
QString objectKeyProblem(const QString& key);

// `key` joined to `bucketDir`, or an empty text when the joined path would leave the folder.
QString objectPath(const QString& bucketDir, const QString& key);

} // namespace tavora::backend
