#include "UObradaPrimljenogKoda.h"

#include "ProgramFolder.h"
#include "YUDlg.h"

#include <QFile>

namespace {
QByteArray firstLine(const QByteArray& content)
{
    qsizetype end = 0;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n')
        ++end;
    return content.left(end);
}

bool endsWith(const QByteArray& text, const QByteArray& code)
{
    return text.size() >= code.size() && text.endsWith(code);
}
} // namespace

TObradaPrimljenogKoda::TObradaPrimljenogKoda(Variant variant)
{
    EndCodeFile = ProgramFolder::file(QStringLiteral("EndOfDataCode.txt"));
    QFile file(EndCodeFile);
    if (!file.exists()) {
        if (variant == Variant::Zelvan) {
            YUMessageDlg(QStringLiteral("Datoteka ") + EndCodeFile + QStringLiteral(" ne postoji!"),
                         mtWarning, mbOK, 0);
            return;
        }
        QFile out(EndCodeFile);
        if (out.open(QIODevice::WriteOnly))
            out.write("[ETX]\r\n");
    }
    if (file.open(QIODevice::ReadOnly)) {
        EndCodeTokens = firstLine(file.readAll());
    } else if (variant == Variant::Velmar) {
        // The file could not be written or read (read-only folder): the default it would hold.
        EndCodeTokens = "[ETX]";
    }
    EndCode = TokensToText(EndCodeTokens);
}

void TObradaPrimljenogKoda::PostaviEndCode(const QByteArray& tokens)
{
    EndCodeTokens = tokens;
    EndCode = TokensToText(tokens);
}

QByteArray TObradaPrimljenogKoda::TokensToText(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '[') {
            const qsizetype close = s.indexOf(']', i + 1);
            if (close < 0) {
                // An unterminated "[" is kept as it stands: dropping the rest could
                // cut the end code off a message.
                out.append(s.mid(i));
                break;
            }
            const QByteArray token = s.mid(i, close - i + 1).toUpper();
            if (token == "[STX]")
                out.append(char(2));
            else if (token == "[ETX]")
                out.append(char(3));
            else if (token == "[CR]")
                out.append(char(13));
            else if (token == "[LF]")
                out.append(char(10));
            else if (token == "[BCC]")
                out.append('=');
            else if (token == "[CKSH]")
                out.append('3');
            else if (token == "[CKSL]")
                out.append('E');
            i = close + 1;
            continue;
        }
        out.append(static_cast<unsigned char>(c) == 183 ? ' ' : c);
        ++i;
    }
    return out;
}

QByteArray TObradaPrimljenogKoda::TextToTokens(const QByteArray& s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (const char c : s) {
        switch (c) {
        case 2: out.append("[STX]"); break;
        case 3: out.append("[ETX]"); break;
        case 10: out.append("[LF]"); break;
        case 13: out.append("[CR]"); break;
        case '3': out.append("[CKSH]"); break;
        case '=': out.append("[BCC]"); break;
        case 'E': out.append("[CKSL]"); break;
        default: out.append(c);
        }
    }
    return out;
}

bool TObradaPrimljenogKoda::EndsWithEndCode() const
{
    return endsWith(Received, EndCode);
}

void TObradaPrimljenogKoda::ExtractPayload(bool& ok, QByteArray& payload) const
{
    const QByteArray s = TokensToText(DisplayText);
    ok = false;
    if (!s.isEmpty() && s[0] == STX && endsWith(s, EndCode)) {
        ok = true;
        payload = s.mid(1, s.size() - 1 - EndCode.size());
    }
}
