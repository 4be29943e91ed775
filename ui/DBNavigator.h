// DBNavigator1: the detail window's four stepping buttons on the entry list -
// first, prior, next, last. They are enabled from the list's Bof and Eof flags
// after every move, whoever made it; prior and next repeat while held.
#pragma once

#include "IEntryListObserver.h"

#include <QWidget>

#include <array>

class QPushButton;
class TEntryList;

class TDBNavigator : public QWidget, public IEntryListObserver {
    Q_OBJECT

public:
    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };

    static constexpr int kButtonWidth = 92;
    static constexpr int kButtonHeight = 33;
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 100;

    explicit TDBNavigator(TEntryList &list, QWidget *parent = nullptr);
    ~TDBNavigator() override;

    QPushButton *Button(TNavigateBtn which) const { return m_buttons[which]; }
    void BtnClick(TNavigateBtn which);

    void ActiveChanged() override { UpdateButtons(); }
    void DataSetChanged() override { UpdateButtons(); }
    void DataSetScrolled(int) override { UpdateButtons(); }

private:
    void UpdateButtons();

    TEntryList &m_list;
    std::array<QPushButton *, 4> m_buttons{};
};
