// The tool bar above a device tree: state, settings and place of the selected item, the tree
// filter, layout and search, listening, and the master label of the links view. Buttons carry
// their command as the "tag" property; the panel shows the tree setup's tool states.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class TPictureList;
class TZRF8TreeSetup;

class TTreeToolPanel : public QWidget {
    Q_OBJECT
public:
    explicit TTreeToolPanel(bool withListen, QWidget *parent = nullptr);
    // Visible, enabled and down states of the buttons from the setup that owns the panel.
    void Sync(const TZRF8TreeSetup &setup);
    void ApplyTexts();
    QToolButton *Button(int tag) const;
    QLabel *MasterLabel() const { return master_; }

signals:
    void toolClicked(int tag);

private:
    QLabel *master_ = nullptr;
    QList<QToolButton *> buttons_;
};

// The tool buttons' pictures, by the order of the buttons (state, settings, place, filter, layout,
// search, listen).
const TPictureList &TreeToolPictures();
