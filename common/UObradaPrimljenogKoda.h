#pragma once
// Accumulator of received analyser text and the translation of control tokens.
// Text here is 8-bit code page 1250, kept as bytes.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <atomic>

class TObradaPrimljenogKoda
{
public:
    // The two programs treat a missing EndOfDataCode.txt differently:
    // Velmar writes it with "[ETX]", Zelvan reports it and runs with an empty end code.
    enum class Variant { Velmar, Zelvan };

    // The end code of analyser `analizator` (0: the one this process serves).
    explicit TObradaPrimljenogKoda(Variant variant = Variant::Velmar, int analizator = 0);

    QString EndCodeFile;
    QByteArray Received;
    QByteArray DisplayText;
    QByteArray EndCodeTokens;
    QByteArray EndCode;

    // Takes up another end code (the settings changed it) without reading the file again.
    void PostaviEndCode(const QByteArray& tokens);

    static QByteArray TokensToText(const QByteArray& s);
    // A token string that yields an end code: not empty, made of known tokens only.
    static bool IspravniTokeni(const QByteArray& s);
    static QByteArray TextToTokens(const QByteArray& s);
    bool EndsWithEndCode() const;
    // Checks the framing of DisplayText and yields the text between STX and the end code.
    void ExtractPayload(bool& ok, QByteArray& payload) const;

    // The complete texts at the front of Received, each up to and including an end code,
    // taken off it; what follows the last end code stays. With an empty end code all of
    // Received is one text.
    QByteArrayList UzmiZavrsene();
    // Keeps Received from growing without end while no end code comes: more than
    // kNajviseBezStarta bytes before the last STX, or a text from the last STX longer
    // than the longest result message, are dropped. Returns what was dropped.
    QByteArray Ogranici();
    // A complete text cut into messages, each from the last STX before an end code
    // through that end code. Bytes that belong to no message (before a STX, or a fragment
    // whose end never came) are appended to `odbaceno`.
    static QByteArrayList Poruke(const QByteArray& text, const QByteArray& endCode, QByteArray& odbaceno);

    // The longest result message: STX, a 43-character header, 999 items of 10.
    qsizetype NajduzaPoruka() const { return 1 + 43 + 10 * 999 + EndCode.size(); }
    static constexpr qsizetype kNajviseBezStarta = 64 * 1024;

    // An invalid end code is reported once per process (Velmar has two instances).
    static inline std::atomic<bool> NeispravanKodPrijavljen{false};
    // The code used when EndOfDataCode.txt holds no valid one.
    static constexpr char kPodrazumevaniKod[] = "[ETX]";

    static constexpr char STX = 2;
    static constexpr char ETX = 3;
};
