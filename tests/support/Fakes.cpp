/*
 * Answers the program's platform calls from memory and keeps a trace for tests to read afterwards.
 * FakePlatform::Install puts the fakes into the service table and assigns that to the run context,
 * through which the code under test reaches them. A text output keeps a reference to the
 * FakeFileSystem that opened it and shares its counters and fault settings, so the file system
 * must outlive its outputs. Lines gather in the output and become a file only when Close succeeds;
 * Discard drops them.
 */
#include "tests/support/Fakes.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <fnmatch.h>

namespace tarnwick::testing {

int32_t FakeMessageBox::MsgBox(const std::string& prompt, int32_t buttons,
                               const std::string& title) {
    shown.push_back({prompt, buttons, title});
    // The mask keeps the button set alone, so icon flags added to it do not hide a yes/no
    // question.
    return (buttons & 7) == msgbox::kYesNo ? yesNoAnswer : msgbox::kOK;
}

WindowHandle FakeWindowSystem::CreateFormWindow(IForm& form) {
    const WindowHandle handle = 1000 + ++created;
    windows[handle] = Window{&form};
    return handle;
}

intptr_t FakeWindowSystem::SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) {
    auto& w = windows.at(window);
    intptr_t previous = w.owner;
    if (index == GWL_HWNDPARENT) {
        w.owner = value;
    }
    return previous;
}

void FakeWindowSystem::ShowModeless(WindowHandle window) {
    auto& w = windows.at(window);
    w.shown = true;
    ++w.showCount;
}

void FakeWindowSystem::Close(WindowHandle window) {
    // The form is fetched and the window erased before the form is told, so WindowClosed already
    // finds the window gone.
    IForm* form = windows.at(window).form;
    windows.erase(window);
    form->WindowClosed();
}

void FakeRecorder::RecordReport(const std::string& text) {
    if (failRecord) {
        Raise(errors::kRecorderError, "FakeRecorder", "The recorder refused the report.");
    }
    reports.push_back(text);
}

void FakeRecorder::SetReportFlag(bool flag) {
    flags.push_back(flag);
}

std::string FakeFileSystem::Dir(const std::string& path) {
    if (files.count(path) == 0) {
        return {};
    }
    // With no slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.find_last_of('/') + 1);
}

namespace {

class FakeTextOutput final : public ITextOutput {
public:
    FakeTextOutput(FakeFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    void WriteLine(std::string_view bytes) override {
        if (!open_) {
            Raise(errors::kBadFileName, "FakeFileSystem", "The file is not open: " + path_);
        }
        ++fs_.writes;
        // The failing write is counted but its line is not kept: with failAtWrite 3, writes ends
        // at 3 and two lines are in `written`. The count runs across all outputs of the file
        // system.
        if (fs_.failAtWrite != 0 && fs_.writes == fs_.failAtWrite) {
            failed_ = true;
            Raise(errors::kDiskFull, "FakeFileSystem", "Disk full while writing " + path_);
        }
        pending_.append(bytes).append("\r\n");
        fs_.written[path_].append(bytes).append("\r\n");
    }
    // Counts a write for each line; failing at one of them, it writes none of the lines.
    void WriteLines(std::string_view lines, size_t count) override {
        if (!open_) {
            Raise(errors::kBadFileName, "FakeFileSystem", "The file is not open: " + path_);
        }
        const int before = fs_.writes;
        fs_.writes += static_cast<int>(count);
        // With 2 writes done, 4 lines coming and failAtWrite 5, writes becomes 6; 5 lies in 3 to
        // 6, so the call fails and writes is set back to 5, as if the lines had been written
        // singly. A failAtWrite of 0 is never above `before`.
        if (fs_.failAtWrite > before && fs_.failAtWrite <= fs_.writes) {
            fs_.writes = fs_.failAtWrite;
            failed_ = true;
            Raise(errors::kDiskFull, "FakeFileSystem", "Disk full while writing " + path_);
        }
        // The lines bring their own line ends, so none is added here, unlike in WriteLine.
        pending_.append(lines);
        fs_.written[path_].append(lines);
    }
    void Close() override {
        if (!open_) {
            return;
        }
        // Marked closed before the fault is raised, so the destructor's Discard does not lower
        // openOutputs a second time.
        open_ = false;
        --fs_.openOutputs;
        if (fs_.failAtClose) {
            Raise(errors::kDiskFull, "FakeFileSystem", "Disk full while closing " + path_);
        }
        if (!failed_) {
            fs_.files[path_] = pending_;
        }
    }
    void Discard() override {
        if (open_) {
            open_ = false;
            --fs_.openOutputs;
            ++fs_.discarded;
        }
    }
    bool IsOpen() override { return open_; }
    ~FakeTextOutput() override { Discard(); }

private:
    FakeFileSystem& fs_;
    std::string path_;
    std::string pending_;
    bool open_ = true;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<ITextOutput> FakeFileSystem::OpenForOutput(const std::string& path, bool replace) {
    if (failOpen || path.find("/missing/") != std::string::npos) {
        Raise(errors::kPathNotFound, "FakeFileSystem", "Path not found: " + path);
    }
    replaceExisting.push_back(replace);
    // Indexing creates the entry, so an output that was opened but given no line still shows up,
    // as empty text.
    written[path].clear();
    ++openOutputs;
    return std::make_unique<FakeTextOutput>(*this, path);
}

FakePlatform::FakePlatform() : FakePlatform(NotBound{}) {
    // The binding comes after the delegated constructor has run Install, so the context is bound
    // with its services already filled in.
    binding_.emplace(context);
}

FakePlatform::FakePlatform(NotBound) {
    Install();
}

void FakePlatform::Install() {
    services.windowSystem = windows;
    services.messageBox = messageBox;
    services.beep = beep;
    services.screen = screen;
    services.fileSystem = files;
    services.createCommonDialog = [this] { return saveDialog; };
    // Each request gets the same recorder, so reports from several runs gather in one list.
    services.createCallStackRecorder = [this] {
        ++recordersCreated;
        return recorder;
    };
    context.services = services;
}

FakePlatform::~FakePlatform() = default;

} // namespace tarnwick::testing
