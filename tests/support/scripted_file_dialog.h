// A file dialog backend for tests: records requests and answers from a script.
#pragma once

#include "platform/file_dialog.h"

#include <QList>

namespace zumbrel::test {

class ScriptedFileDialog : public platform::FileDialogBackend {
public:
    QList<platform::FileDialogResult> answers; // an empty path means cancel
    QList<platform::FileDialogRequest> requests;

    platform::FileDialogResult run(const platform::FileDialogRequest& r) override {
        requests.append(r);
        return answers.isEmpty() ? platform::FileDialogResult{} : answers.takeFirst();
    }
};

} // namespace zumbrel::test
