// Speech as a WAV file: RIFF, 16-bit PCM, one channel.
#pragma once

#include "synth.h"

#include <QByteArray>
#include <QString>

// The whole file: the 44-byte header, then the samples, little-endian.
QByteArray wavBytes(const Speech &speech);

// Writes the file in one go through a temporary file, so a failed write
// leaves nothing half-written. Throws DataError naming the file.
void writeWav(const QString &file, const Speech &speech);
