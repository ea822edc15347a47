#include "tools/live_preview.h"

#include "core/failure.h"
#include "core/messages.h"
#include "core/parser.h"
#include "core/resource.h"
#include "qt/application.h"
#include "qt/qt_messages.h"
#include "qt/termination.h"
#include "tools/preview_files.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

namespace panel {
namespace {

std::string authorReport(const std::exception& e) { return authorReport(failures::fromException(e)); }

// One reading of the description and of every asset it names, each file
// whole, and the tree read from them (its places name the file).
class Reading {
public:
    // Throws the failure of reading or parsing the files.
    explicit Reading(const std::string& path)
    {
        ReadResult file = readRegularFile(path, false);
        if (file.error)
            throw failures::cannotOpenFile(path, reasonOf(file.error));
        files_.push_back({"TForm1", path, std::move(file.content)});
        root_ = parseDescription(files_.front().bytes, path,
                                 assetsBeside(path, [this](const std::string& name, const std::string& at,
                                                           const std::string& bytes) {
                                     files_.push_back({name, at, bytes});
                                 }));
        // The program's resources, as a panel's are: the description first.
        for (const File& f : files_)
            entries_.push_back({f.name.c_str(), reinterpret_cast<const unsigned char*>(f.bytes.data()), f.bytes.size()});
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    const Node& root() const { return root_; }
    ResourceTable resources() const { return {entries_.data(), entries_.size()}; }
    QStringList paths() const
    {
        QStringList list;
        for (const File& f : files_)
            list.append(QString::fromStdString(f.path));
        return list;
    }

private:
    struct File {
        std::string name, path, bytes;
    };
    std::deque<File> files_;  // grows without moving what it holds
    std::vector<Resource> entries_;
    Node root_;
};

// Watches the description and its assets. An editor may save by writing a
// new file and renaming it over the old one, which ends the watch of that
// file: the folders are watched too, and every file watched again after
// each change.
class Watch {
public:
    Watch(std::string description, TApplication& app, std::unique_ptr<Reading> shown)
        : description_(std::move(description)), app_(app), shown_(std::move(shown))
    {
        // A save is often several writes: the window is made anew once they
        // have settled, a tenth of a second after the last.
        settle_.setSingleShot(true);
        settle_.setInterval(100);
        QObject::connect(&settle_, &QTimer::timeout, [this] { reload(); });
        QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this] { changed(); });
        QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this] { changed(); });
        watch();
    }

private:
    void watch()
    {
        QStringList paths = shown_->paths();
        paths.append(QString::fromStdString(description_));
        for (const QString& path : QStringList(paths))
            paths.append(QFileInfo(path).absolutePath());
        paths.removeDuplicates();
        for (const QString& path : paths)
            if (!watcher_.files().contains(path) && !watcher_.directories().contains(path))
                watcher_.addPath(path);
    }

    void changed()
    {
        watch();
        settle_.start();
    }

    void reload()
    {
        try {
            auto next = std::make_unique<Reading>(description_);
            if (sameBytes(*next))
                return;
            app_.replaceForm(next->root());
            shown_ = std::move(next);
        } catch (const std::exception& e) {
            // The window shown stays; the author reads why over it.
            app_.showMessage(authorReport(e));
        }
        watch();
    }

    // Nothing the window was made from changed (a write of the same bytes,
    // another file of the folder).
    bool sameBytes(const Reading& next) const
    {
        const ResourceTable a = shown_->resources(), b = next.resources();
        if (a.count != b.count)
            return false;
        for (std::size_t i = 0; i < a.count; ++i)
            if (a.entries[i].text() != b.entries[i].text() || std::string_view(a.entries[i].name) != b.entries[i].name)
                return false;
        return true;
    }

    std::string description_;
    TApplication& app_;
    std::unique_ptr<Reading> shown_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

}  // namespace

int showLive(const std::string& description)
{
    std::unique_ptr<Reading> first;
    try {
        first = std::make_unique<Reading>(description);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", authorReport(e).c_str());
        return 1;
    }
    // As a panel starts: the same signals, environment and messages; the
    // program's title from the description's file name.
    installTerminationSignals();
    installStartupMessageHandler();
    // Qt is given the program's name (its windows' class) and no options.
    static int argc = 1;
    static std::string name = titleFromPath(description);
    static char* argv[] = {name.data(), nullptr};
    TApplication app(argc, argv, description, first->resources());
    finishStartupMessageHandler();
    try {
        app.replaceForm(first->root());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", authorReport(e).c_str());
        app.finalize();
        return 1;
    }
    Watch watch(description, app, std::move(first));
    app.run();
    return app.exitCode();
}

}  // namespace panel
