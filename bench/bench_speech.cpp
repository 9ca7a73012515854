// Speech synthesis: how long a Speak press waits before the sound starts.
// Synthesis into memory is nearly all of it (starting the sink on a buffer
// is a few calls), so the target of a Speak press applies to it.
#include "bench_util.h"

#include "readings.h"
#include "synth.h"
#include "wavfile.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::Table table;
    // Once per run; the window does it in the background after start-up,
    // so that the first press is as quick as the others. One run only: a
    // process loads the engine once.
    table.add(bench::measure("engine load, once per run (1 run)", 200, 0, 1, [] { loadSpeechEngine(); }));
    table.add(bench::measure("synthesis of one syllable (zhong1)", 50, 5, 51,
                             [] { synthesizePinyin(QStringLiteral("zhong1")); }));
    table.add(bench::measure("synthesis of a headword (zhong1 hua2 ren2 min2)", 50, 3, 31,
                             [] { synthesizePinyin(QStringLiteral("zhong1 hua2 ren2 min2")); }));
    const Speech one = synthesizePinyin(QStringLiteral("zhong1"));
    table.add(bench::measure("WAV bytes of one syllable", 5, 5, 101, [&one] { wavBytes(one); }));
    return table.print("Speech") > 0 ? 1 : 0;
}
