// A text that opens its target when clicked: a web page or a mail address,
// handed to the user's preferred program through the platform's opener.
#pragma once

#include <QLabel>
#include <string>

namespace desktop {

class HyperLink : public QLabel {
    Q_OBJECT
public:
    explicit HyperLink(QWidget* parent = nullptr);

    void SetTarget(std::string target);
    const std::string& URL() const { return target_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string target_;
    bool pressed_ = false;
};

}  // namespace desktop
