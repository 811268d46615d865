// libFuzzer target over the report template reader and the preparation of what it reads.
// Any file must either be refused with a message or give a template that prepares into
// pages without a crash or a runaway, and that writes back into a file that reads the same.
#include "ReportEngine.h"
#include "ReportTemplate.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts need a GUI application; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Report::Template t;
    QString error;
    if (!Report::loadFromData(input, QStringLiteral("fuzz.frf"), t, &error)) {
        check(!error.isEmpty() && error.contains(QStringLiteral("fuzz.frf")), "a refusal names the file");
        return 0;
    }
    // What was read writes back into a file that reads the same.
    const QByteArray xml = Report::toXml(t);
    Report::Template again;
    check(Report::loadFromData(xml, QStringLiteral("again.frf"), again, &error), "written template reads again");
    check(Report::toXml(again) == xml, "round trip is stable");

    Report::MemoryDataSource master({QStringLiteral("PAC_CosIdentNo"), QStringLiteral("SFK_DssNaziv")},
                                    {{QStringLiteral("101"), QStringLiteral("Glukoza")},
                                     {QStringLiteral("102"), 1234.5}});
    Report::MemoryDataSource detail({QStringLiteral("SRT_CosRezultat")}, {{7.2}, {QStringLiteral("n")}});
    Report::Data d;
    for (const Report::Band& b : t.bands) {
        if (b.type == Report::BandType::MasterData)
            d.add(b.dataset, &master);
        else if (!b.dataset.isEmpty())
            d.add(b.dataset, &detail);
    }
    Report::PreparedReport r;
    if (Report::prepare(t, d, r, &error))
        check(r.pageCount() <= 20001, "pages are capped");
    return 0;
}
