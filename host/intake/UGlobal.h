#pragma once
// Declarations shared by the units of Velmar.
#include <QString>

#include <atomic>

// One decoded result item of a Hitachi 902 result message.
struct TResult {
    QString Kanal;
    QString Rezultat;
    QString Alarm;
};

// Flags that the decoding worker and the main thread both read and write.
// False from the hand-over of a message until the worker starts its next pass.
extern std::atomic<bool> WorkerResponded;
// True while the duplicate path, resp. the empty-ident path, stores a message.
extern std::atomic<bool> StoringDuplicates;
extern std::atomic<bool> StoringEmptyIdents;
