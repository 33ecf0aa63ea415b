#pragma once

#include "core/domain/model/barcode_audit.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class BarcodeAuditRepositoryInterface;
class SynchronizationManager;

// The stamps the server has not received yet (waiting or blocked), one card each, with a refresh action atop
// the list and "Upload" floating at its bottom centre. Loading and uploading each refuse a second run of
// themselves; a progress circle shows while either runs. Nothing here edits or deletes a stamp.
// objectNames: stampsRefreshButton, stampsBody (stampsProgress, stampsEmpty, stampsList), stampsUploadButton.
class BarcodeAuditErrorListWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<BarcodeAuditRepositoryInterface> localStamps;
        std::shared_ptr<SynchronizationManager> synchronization;
    };

    explicit BarcodeAuditErrorListWidget(Services services, QWidget* parent = nullptr);
    ~BarcodeAuditErrorListWidget() override;

    const std::vector<BarcodeAudit>& stamps() const { return _stamps; }
    bool isLoading() const { return _loading; }
    bool isUploading() const { return _uploading; }

    void setIsLoading(bool loading);
    void setIsUploading(bool uploading);

signals:
    // After each load has shown its answer.
    void loaded();
    // After an upload has ended and started its load.
    void uploaded();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _loadBarcodeAuditsNotSynchronizedFromLocalDb();
    QCoro::Task<> _onReloadPressed();
    QCoro::Task<> _onUploadPressed();
    void redraw();
    void placeUploadButton();

    Services _services;
    std::vector<BarcodeAudit> _stamps;
    bool _loading = false;
    bool _uploading = false;
    bool _firstShown = false;

    QWidget* _listArea = nullptr;
    QStackedWidget* _body = nullptr;
    QScrollArea* _scroll = nullptr;
    QVBoxLayout* _cards = nullptr;
    QWidget* _upload = nullptr;
};

} // namespace quorvel
