#pragma once
// The one way the programs replace a small file (settings, error logs, the access code):
// written beside it and renamed over it, so a failure leaves the old file, never half a new one.
#include <QByteArray>
#include <QString>

namespace AtomicFile {
// False with the reason in `error` when the file could not be replaced.
bool write(const QString& path, const QByteArray& content, QString* error = nullptr);
} // namespace AtomicFile
