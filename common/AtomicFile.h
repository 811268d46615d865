#pragma once
// The one way the programs replace a small file (settings, error logs, the access code):
// written beside it and renamed over it, so a failure leaves the old file, never half a new one.
// A link, a pipe, a device or a folder in its place is refused, neither followed nor replaced.
#include <QByteArray>
#include <QString>

namespace AtomicFile {
// False with the reason in `error` (not naming the file) when the file could not be replaced.
bool write(const QString& path, const QByteArray& content, QString* error = nullptr);
} // namespace AtomicFile
