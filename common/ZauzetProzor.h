#pragma once
// A window's command that may wait on a locked database runs as a form worker job, and
// the window shows meanwhile that it is busy: the busy cursor, the command disabled (its
// key and a second press do nothing), and a close refused while ZauzetProzor::radi().
// Both end before `kraj` runs, whether the job went through or failed.
#include "FormWorker.h"

#include <QPointer>
#include <QWidget>

namespace ZauzetProzor {

void pocni(QWidget* prozor, QWidget* komanda);
void zavrsi(QWidget* prozor, QWidget* komanda);
// A job started through pokreni() still runs for `prozor`.
bool radi(const QWidget* prozor);

template <typename R>
void pokreni(QWidget* prozor, QWidget* komanda, std::function<R()> posao,
             std::function<void(FormWorker::Outcome<R>)> kraj)
{
    pocni(prozor, komanda);
    FormWorker::start<R>(prozor, std::move(posao),
                         [prozor, komanda = QPointer<QWidget>(komanda), kraj = std::move(kraj)](
                             FormWorker::Outcome<R> ishod) {
                             zavrsi(prozor, komanda);
                             kraj(std::move(ishod));
                         });
}

} // namespace ZauzetProzor
