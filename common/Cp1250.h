#pragma once
// Code page 1250 (Windows Central European): the 8-bit text of the analyser line,
// the settings files and the error logs.
#include <QByteArray>
#include <QString>

namespace Cp1250 {
// Every byte maps to one character; the five bytes that the code page leaves
// undefined map to the C1 control of the same value, so any byte string
// survives a round trip through QString unchanged.
QString toUnicode(const QByteArray& bytes);
// Characters outside the code page become '?'.
QByteArray fromUnicode(const QString& text);
} // namespace Cp1250
