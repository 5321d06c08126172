#include "ui/accessibility.h"

#include <array>

#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace gearspan {
namespace {

struct TSpokenField {
    const char* name;         // the control
    const char* spokenName;   // its caption's words and its row
    const char* description;  // what the row is
};

// In the order the results are delivered: row k, row k − 1, row k + 1, length then count.
// The names keep the captions' words so that what is heard matches what is seen.
constexpr std::array<TSpokenField, 6> kResultFields = {{
    {"Edit5", "长度 (k)", "推荐行：跨 k 个齿测量的公法线长度"},
    {"Edit6", "跨齿数 (k)", "推荐行：推荐的跨齿数 k"},
    {"Edit8", "长度 (k − 1)", "k − 1 行：跨 k − 1 个齿测量的公法线长度；推荐行是 k 行"},
    {"Edit9", "跨齿数 (k − 1)", "k − 1 行：比推荐的跨齿数 k 少一个齿"},
    {"Edit10", "长度 (k + 1)", "k + 1 行：跨 k + 1 个齿测量的公法线长度；推荐行是 k 行"},
    {"Edit11", "跨齿数 (k + 1)", "k + 1 行：比推荐的跨齿数 k 多一个齿"},
}};

}  // namespace

void DescribeResultFields(QWidget& form)
{
    for (const TSpokenField& spoken : kResultFields) {
        auto* field = form.findChild<QLineEdit*>(QString::fromUtf8(spoken.name));
        if (!field)
            continue;
        field->setAccessibleName(QString::fromUtf8(spoken.spokenName));
        field->setAccessibleDescription(QString::fromUtf8(spoken.description));
    }
}

}  // namespace gearspan
