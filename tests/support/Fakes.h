#pragma once
// Test doubles for the platform's services: they record what the system asks of them and can be
// told to fail at a given call.

#include "platform/Platform.h"
#include "platform/RunContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct ShownBox {
    std::string prompt;
    int32_t buttons;
    std::string title;
};

class FakeMessageBox final : public IMessageBox {
public:
    int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) override;
    std::vector<ShownBox> shown;
    int32_t yesNoAnswer = msgbox::kNo;
};

class FakeBeep final : public IBeep {
public:
    void Beep() override { ++count; }
    int count = 0;
};

class FakeScreen final : public IScreen {
public:
    void SetMousePointer(int16_t p) override {
        pointer = p;
        history.push_back(p);
    }
    int16_t MousePointer() override { return pointer; }
    void Progress(int64_t done) override { lastProgress = done; }
    int16_t pointer = pointer::kDefault;
    std::vector<int16_t> history;
    int64_t lastProgress = -1;
};

class FakeWindowSystem final : public IWindowSystem {
public:
    struct Window {
        IForm* form;
        intptr_t owner = 0;
        bool shown = false;
        int showCount = 0;
    };
    WindowHandle CreateFormWindow(IForm& form) override;
    intptr_t SetWindowLongA(WindowHandle window, int32_t index, intptr_t value) override;
    void ShowModeless(WindowHandle window) override;
    void DestroyFormWindow(WindowHandle window) override { windows.erase(window); }
    // The user's close box.
    void Close(WindowHandle window);
    std::map<WindowHandle, Window> windows;
    int created = 0;
};

class FakeCommonDialog final : public ICommonDialog {
public:
    std::string FileName() override { return fileName; }
    void SetFileName(const std::string& name) override { fileName = name; }
    void SetDefaultExt(const std::string& e) override { defaultExt = e; }
    void SetFilter(const std::string& f) override { filter = f; }
    void SetDialogTitle(const std::string& t) override { title = t; }
    void ShowSave() override {
        ++shown;
        fileName = answer;
    }
    std::string answer; // empty: the user cancels
    std::string fileName, defaultExt, filter, title;
    int shown = 0;
};

class FakeRecorder final : public ICallStackRecorder {
public:
    void RecordReport(const std::string& text) override;
    void SetReportFlag(bool flag) override;
    std::vector<std::string> reports;
    std::vector<bool> flags;
    bool failRecord = false;
};

// Files in memory. An output's lines reach `files` only when it is closed without a failure, as
// the real output puts a file in its target's place. Writes can be told to fail at the n-th write
// (from 1) or at the close.
class FakeFileSystem final : public IFileSystem {
public:
    std::string Dir(const std::string& path) override;
    std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path,
                                               bool replaceExisting) override;

    std::map<std::string, std::string> files;
    // Every line each output was given, whether it was completed or discarded.
    std::map<std::string, std::string> written;
    std::vector<bool> replaceExisting; // as each OpenForOutput was told
    int discarded = 0;
    int failAtWrite = 0;
    bool failAtClose = false;
    bool failOpen = false;
    int writes = 0;
    int openOutputs = 0;
};

// A run context of its own with fakes for every service, bound on the thread that makes it until
// it goes away there (or, made NotBound, wherever a test binds `context`); gives access to them.
class FakePlatform {
public:
    struct NotBound {};
    FakePlatform();
    explicit FakePlatform(NotBound);
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;
    RunContext context;
    std::shared_ptr<FakeMessageBox> messageBox = std::make_shared<FakeMessageBox>();
    std::shared_ptr<FakeBeep> beep = std::make_shared<FakeBeep>();
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    std::shared_ptr<FakeWindowSystem> windows = std::make_shared<FakeWindowSystem>();
    std::shared_ptr<FakeCommonDialog> saveDialog = std::make_shared<FakeCommonDialog>();
    std::shared_ptr<FakeFileSystem> files = std::make_shared<FakeFileSystem>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    int recordersCreated = 0;
    // Re-installs after a change to services.
    void Install();
    PlatformServices services;

private:
    std::optional<RunContextBinding> binding_;
};

} // namespace tarnwick::testing
