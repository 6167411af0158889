/*
 * Picks the platform's way of reading network settings and keeps it off the caller's thread.
 * Blocking reads go through answerLater, where a pool thread fills a promise and a watcher
 * delivers the value; the PowerShell query is asynchronous already and skips that path.
 */
#include "SystemNetworkInfo.h"

#include "core/network/PowerShellDnsQuery.h"

#ifdef Q_OS_WIN
#include "core/network/WindowsNetworkAdapters.h"
#endif

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

// Runs `work` on the thread pool and hands its value to `done` on the context's thread. The
// watcher is the context's child: once the context is gone the answer goes nowhere.
template<typename T, typename Work>
void answerLater(QObject *context, Work work, std::function<void(const T &)> done)
{
    // Shared because QPromise can only be moved, while the pool's function object must be
    // copyable.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // A child must be created in its parent's thread, so call this on the context's own thread.
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    // Set after connecting, so that finished cannot be missed.
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace

SystemNetworkInfo::SystemNetworkInfo(LinuxNetworkFiles::Paths paths)
    : m_paths(std::move(paths))
{
}

void SystemNetworkInfo::readInterface(QObject *context, std::function<void(const Interface &)> done)
{
#ifdef Q_OS_WIN
    answerLater<Interface>(context, [] { return WindowsNetworkAdapters::readInterface(); }, std::move(done));
#else
    // The paths are captured by copy, so the work does not depend on this object still existing.
    answerLater<Interface>(context, [paths = m_paths] { return LinuxNetworkFiles::readInterface(paths); }, std::move(done));
#endif
}

void SystemNetworkInfo::readDnsServers(QObject *context, std::function<void(const Dns &)> done)
{
#ifdef Q_OS_WIN
    PowerShellDnsQuery::run(context, std::move(done));
#else
    answerLater<Dns>(context, [paths = m_paths] { return LinuxNetworkFiles::readDns(paths); }, std::move(done));
#endif
}
