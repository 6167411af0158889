#pragma once

#include "core/model/MachineLogModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PcHomeController;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The body of the machine detail sheet for record `id`: a progress circle until the first
// read, then the fields of the record in the order of its JSON form, or the raw reply of the
// last successful RAW request. A read that fails keeps what is shown.
class MachineDetailContent : public QWidget
{
    Q_OBJECT

public:
    MachineDetailContent(PcHomeController *controller, qint64 id, QWidget *parent = nullptr);

    // The button bar's one button: "RAW", or "Format" while the raw reply is shown.
    QPushButton *button() const { return m_button; }
    bool isLoading() const { return !m_model.has_value(); }
    const QString &rawText() const { return m_rawText; }

    // The text of a field's value as the list shows it: nothing for an empty text, the
    // scan time as local "yyyy-MM-dd HH:mm:ss", "null" for an absent value.
    static QString valueText(const QString &key, const nlohmann::ordered_json &value);
    // The value's full, unformatted text, for the "内容" alert.
    static QString fullText(const nlohmann::ordered_json &value);

private:
    void _doInit();
    void _buildView();
    void _buildContent();
    void onButton();
    void onFieldClicked(int row, int column);

protected:
    void showEvent(QShowEvent *event) override;

private:

    QPointer<PcHomeController> m_controller;
    const qint64 m_id;
    std::optional<MachineLogModel> m_model;
    QString m_rawText;

    QStackedWidget *m_stack;
    QTableWidget *m_fields;
    QPlainTextEdit *m_raw;
    QPushButton *m_button;
};
