#include "speechplayer.h"

#include "errors.h"
#include "synth.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>

SpeechPlayer::SpeechPlayer(QObject *parent)
    : QObject(parent)
{
    // Without a screen there is nobody to hear it, and asking the sound
    // system would only slow the start.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        m_unavailable = QStringLiteral("No sound: this window runs without a screen (%1), so no sound device is used.").arg(platform);
}

SpeechPlayer::~SpeechPlayer()
{
    delete m_output;
}

void SpeechPlayer::findDevice()
{
    if (!m_unavailable.isEmpty() || !loadOutput())
        return;
    m_unavailable = m_output->missingDevice();
}

bool SpeechPlayer::loadOutput()
{
    if (m_output)
        return true;
    // Beside the program (the build folder), then where it is installed.
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString &dir : {program.path(), program.filePath(QStringLiteral(TAVREL_MODULE_DIR))}) {
        QLibrary module(QDir(dir).filePath(QLatin1String(kSoundModule)));
        if (auto make = reinterpret_cast<MakeSoundOutput>(module.resolve(kMakeSoundOutput))) {
            m_output = make(nullptr);
            return true; // the module stays loaded for the rest of the run
        }
        tried.append(module.errorString());
    }
    m_unavailable = QStringLiteral("No sound: the sound module %1 could not be loaded (%2).")
                        .arg(QLatin1String(kSoundModule), tried.join(QStringLiteral("; ")));
    return false;
}

void SpeechPlayer::play(const Speech &speech)
{
    if (!m_unavailable.isEmpty())
        throw DataError(m_unavailable);
    if (!loadOutput())
        throw DataError(m_unavailable);
    if (const QString why = m_output->play(speech.samples.data(), qsizetype(speech.samples.size()), speech.sampleRate);
        !why.isEmpty())
        throw DataError(why);
}
