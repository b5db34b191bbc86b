// Times the keyed list view at 2,000 rows: first show, a reload that changes three rows, and a
// reload that reverses the order. Run with QT_QPA_PLATFORM=offscreen on a quiet machine.

#include "platform/widgets/keyed_list_rows.h"
#include "platform/widgets/keyed_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

using platform::widgets::KeyedListRows;
using platform::widgets::KeyedListView;

// Each run builds a fresh window and list, then times three `setItems` calls on the same `rows`
// object, so every reload starts from the state the previous step left. The callbacks count how
// many row widgets are made and refreshed along the way. Samples collect per step across the runs
// and are reduced to medians at the end.
constexpr int kRows = 2000;
constexpr int kRepeats = 7;

struct Item {
    int id = 0;
    QString title;
    QString body;
    // Compares all three fields, so an item whose body alone was edited is unequal to its earlier
    // copy although the id matches.
    bool operator==(const Item &) const = default;
};

// About what a list screen shows per row: a title and a wrapped paragraph.
class Row : public QWidget {
public:
    explicit Row(const Item &item) : _title(new QLabel(this)), _body(new QLabel(this))
    {
        setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(this);
        _body->setWordWrap(true);
        layout->addWidget(_title);
        layout->addWidget(_body);
        display(item);
    }
    void display(const Item &item)
    {
        _title->setText(item.title);
        _body->setText(item.body);
    }

private:
    QLabel *_title;
    QLabel *_body;
};

std::vector<Item> makeItems()
{
    std::vector<Item> items;
    for (int i = 0; i < kRows; ++i)
        items.push_back({i, QStringLiteral("عنوان ردیف %1").arg(i),
                         QStringLiteral("شرح کوتاهی که در بیشتر ردیف‌ها به یک یا دو خط می‌رسد؛ ردیف %1").arg(i)});
    return items;
}

// Takes a copy, so sorting leaves the caller's samples in run order. With 7 samples the index is 7
// / 2 = 3, the true middle. The vector must not be empty.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Runs `step` and then the event loop until everything it posted is handled; milliseconds.
template <typename F>
double timed(F &&step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    // Both calls stay inside the timed span, so work that the step merely posted is charged to it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    int created = 0, updated = 0;
    std::vector<double> show, reload, reverse;

    for (int run = 0; run < kRepeats; ++run) {
        QWidget window;
        window.resize(480, 800);
        auto *layout = new QVBoxLayout(&window);
        auto *list = new KeyedListView(&window);
        list->setEntranceAnimated(false);
        layout->addWidget(list);
        // The key comes from the id alone, so it survives both the body edits and the reversal.
        // The cast in `update` relies on `create` returning nothing but `Row`.
        auto *rows = new KeyedListRows<Item>(list, {
            .key = [](const Item &item) { return QString::number(item.id); },
            .create = [&created](const Item &item) { ++created; return new Row(item); },
            .update = [&updated](QWidget *row, const Item &item) { ++updated; static_cast<Row *>(row)->display(item); },
        });
        std::vector<Item> items = makeItems();

        show.push_back(timed([&] {
            rows->setItems(items);
            window.show();
        }));
        // Touches indexes 3, 1000 and 1999, before the clock starts.
        for (const int i : {3, kRows / 2, kRows - 1})
            items[std::size_t(i)].body += QStringLiteral(" (ویرایش شد)");
        reload.push_back(timed([&] { rows->setItems(items); }));
        // The count is even, so every item changes position: index 0 goes to 1999.
        std::reverse(items.begin(), items.end());
        reverse.push_back(timed([&] { rows->setItems(items); }));
    }

    out << "keyed list view, " << kRows << " rows, median of " << kRepeats << " runs\n";
    out << "  first show:             " << QString::number(median(show), 'f', 1) << " ms\n";
    out << "  reload, 3 rows changed: " << QString::number(median(reload), 'f', 2) << " ms\n";
    out << "  reload, order reversed: " << QString::number(median(reverse), 'f', 1) << " ms\n";
    // The counters run over all repeats; integer division drops any remainder.
    out << "  rows created " << created / kRepeats << " and updated " << updated / kRepeats << " per run\n";
    return 0;
}
