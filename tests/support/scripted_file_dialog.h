// A file dialog backend for tests: records requests and answers from a script.
#pragma once

#include "dialogs/cls_com_dlg.h"

#include <QList>

namespace zumbrel::test {

class ScriptedFileDialog : public dialogs::FileDialogBackend {
public:
    QList<dialogs::FileDialogResult> answers; // an empty path means cancel
    QList<dialogs::FileDialogRequest> requests;

    dialogs::FileDialogResult run(const dialogs::FileDialogRequest& r) override {
        requests.append(r);
        return answers.isEmpty() ? dialogs::FileDialogResult{} : answers.takeFirst();
    }
};

} // namespace zumbrel::test
