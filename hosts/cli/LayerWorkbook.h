#pragma once
// One workbook for the layers of a run: each layer's export adds a workbook as usual, and gets
// instead the next worksheet of the one workbook, named after its layer; only the last layer's
// save writes the file, so that the file holds every layer or is not written at all. The
// writer stays what it is for one layer, and each sheet is laid out exactly as its layer's
// single export.

#include "platform/excel/ExcelApplication.h"

#include <functional>
#include <memory>
#include <string>

namespace tarnwick::cli {

class LayerWorkbook {
public:
    using CreateApplication = std::function<std::shared_ptr<excel::IApplication>()>;

    explicit LayerWorkbook(CreateApplication create);

    // The worksheet the next export fills, and whether its save is the one that writes.
    void NextLayer(const std::string& sheetName, bool last);

    // The application each export starts; one application and one workbook behind them all.
    std::shared_ptr<excel::IApplication> Application();

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace tarnwick::cli
