// Answers every standard error box that comes while it lives, without showing
// it, and remembers the texts.
#pragma once

#include "Dialogs.h"

#include <QStringList>

class TErrorBoxAnswerer {
public:
    TErrorBoxAnswerer()
    {
        m_script.onBox = [this](const QMessageBox &box) {
            if (box.objectName() == u"ErrorBox")
                texts << box.text();
        };
    }
    QStringList texts;

private:
    Dialogs::TBoxScript m_script;
};
