#pragma once
// Writing the settings files that ZelvanSettings reads: the port's section of
// ComPodesavanja.Ini, and the one-line files of the delay and the end code.
#include "ZelvanSettings.h"

#include <QByteArray>
#include <QString>

namespace ZelvanSettings {

// A port name the file can hold and a device can have: not empty, no blanks around it, no
// control characters and none of the characters that end a key, a value or a section.
bool validPortName(const QString& name);

// `existing` with the port's section holding `port`: the section's keys are replaced,
// every other line and section is kept as it was (lines end CR LF). A missing section is
// added at the end.
QByteArray withPort(const QByteArray& existing, const Port& port);

// `existing` with the analyser's protocol in its section, kept as withPort keeps the rest.
QByteArray withProtocol(const QByteArray& existing, Protocol protocol);

// The content of a one-line settings file (VremeOdziva.txt, EndOfDataCode.txt).
QByteArray oneLine(const QByteArray& line);

} // namespace ZelvanSettings
