#pragma once
// Accumulator of received analyser text and the translation of control tokens.
// Text here is 8-bit code page 1250, kept as bytes.
#include <QByteArray>
#include <QString>

class TObradaPrimljenogKoda
{
public:
    // The two programs treat a missing EndOfDataCode.txt differently:
    // Velmar writes it with "[ETX]", Zelvan reports it and runs with an empty end code.
    enum class Variant { Velmar, Zelvan };

    explicit TObradaPrimljenogKoda(Variant variant = Variant::Velmar);

    QString EndCodeFile;
    QByteArray Received;
    QByteArray DisplayText;
    QByteArray EndCodeTokens;
    QByteArray EndCode;

    // Takes up another end code (the settings changed it) without reading the file again.
    void PostaviEndCode(const QByteArray& tokens);

    static QByteArray TokensToText(const QByteArray& s);
    static QByteArray TextToTokens(const QByteArray& s);
    bool EndsWithEndCode() const;
    // Checks the framing of DisplayText and yields the text between STX and the end code.
    void ExtractPayload(bool& ok, QByteArray& payload) const;

    static constexpr char STX = 2;
    static constexpr char ETX = 3;
};
