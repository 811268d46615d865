#pragma once
// A stand-in for Zelvan in the program folder: a shell script that runs `telo` and then
// waits to be ended, so that the starting and ending of the receiver can be watched.
#include <QFile>
#include <QString>
#include <QtTest>

inline void napraviPrijemnik(const QString& path, const QByteArray& telo = {})
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + telo + "exec sleep 600\n");
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}
