// The whole program started headless in an empty home (every registration,
// the real main window), with pictures made on the spot and the image rows
// read back from the database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mainwin/form1.h"
#include "program_fixture.h"

namespace imagestest {

class ImagesTest : public programtest::ProgramStart {
protected:
    void TearDown() override;

    // A first start of a new collection, settled.
    void Start();
    // Ends the program and starts it again on the same collection.
    void Restart();
    mainwin::Form1Form& F();

    // A picture file of w x h pixels in `folder` (a folder of the home by
    // default), of the format its name's ending says; its path.
    std::string Picture(const std::string& name, int w = 40, int h = 30, const std::string& folder = "");
    // A file of the given bytes.
    std::string File(const std::string& name, const std::string& bytes, const std::string& folder = "");
    std::filesystem::path Home() const;
    std::string ImagesFolder() const;

    // The image rows of a record, ImagePath in stored order.
    std::vector<std::string> Rows(std::int32_t docNum) const;
    std::int32_t CurrentRecord();
    // The toolbar's image button is pressed.
    bool ImageButtonPressed();
    // How many boxes were shown whose prompt contains `text`.
    std::size_t BoxesShown(const std::string& text) const;
    std::string LastBoxPrompt() const;
    // The open dialogs shown (their start folder in `prompt`).
    std::vector<ui::HeadlessServices::Record> Dialogs() const;

    void Settle(int ms = 300) { RunFor(static_cast<std::uint64_t>(ms)); }
};

}  // namespace imagestest
