#include "cli/help_text.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace gearspan::cli {

namespace {

constexpr const char* kEnglish = R"(Usage: gearspan-cli -z TEETH -m MODULE [-a ANGLE] [-b ANGLE] [-x SHIFT] [OPTION]...
       gearspan-cli --batch FILE [OPTION]...

Computes, for an involute cylindrical gear, the number of teeth to span k (跨齿数) and
the span measurement W (长度, the base tangent length) for k, k - 1 and k + 1, exactly as
the gearspan window does: the same texts are accepted, and the same results and failure
messages come out.

Gear (each value is read as the window reads its field; a value that starts with "-"
and a letter is written --module=VALUE):
  -z, --teeth TEETH           tooth count z (required); FIRST..LAST or FIRST..LAST:STEP
                              gives one row per tooth count from FIRST to LAST
  -m, --module MODULE         normal module m (required); W is in its unit
  -a, --pressure-angle ANGLE  normal pressure angle in degrees (default 20)
  -b, --helix-angle ANGLE     helix angle in degrees (default 0, a spur gear)
  -x, --profile-shift SHIFT   normal profile shift coefficient (default 0)

Batch:
      --batch FILE            read gears from FILE ("-": standard input), CSV or TSV
                              with a header row; one output row per input row
      --input-format FORMAT   csv or tsv (default: by the name's ending .csv, .tsv or
                              .tab, else TSV when the header holds a tab)
  Columns are found by name (case, spaces, "_" and "-" do not matter):
    z, teeth, 齿数 (required)           m, module, 模数 (required)
    alpha, pressure-angle, 压力角        beta, helix-angle, 螺旋角
    x, profile-shift, 变位系数
  A missing optional column takes its default. Other columns are copied unchanged.

Output:
  -f, --format FORMAT         text, csv, tsv or json (default: text; for a batch, the
                              input's format)
      --decimal-separator C   the decimal separator read and written, one character
                              (default ".", whatever the locale)
  -h, --help                  show this help and exit
      --version               show the version and exit

Fields of csv, tsv and json, after the input columns (z, m, alpha, beta, x, or the
batch's own columns): k, W_k, k_minus_1, W_k_minus_1, k_plus_1, W_k_plus_1, error.
The results are the window's texts, lengths rounded to four decimals; a failing gear
gets its message in error and leaves the results it did not reach empty (JSON: null).
json writes one object per line: {"input": {...}, "k": "4", ..., "error": null}.

Exit status: 0 every gear computed, 1 some gear failed, 2 a usage or input file error
(the message names the option or the line).

Examples:
  gearspan-cli -z 30 -m 1
  gearspan-cli -z 10..100:10 -m 2 -a 20 --format csv
  gearspan-cli --batch gears.csv > spans.csv
)";

constexpr const char* kChinese = R"(用法：gearspan-cli -z 齿数 -m 模数 [-a 压力角] [-b 螺旋角] [-x 变位系数] [选项]...
      gearspan-cli --batch 文件 [选项]...

计算渐开线圆柱齿轮的跨齿数 k 与公法线长度 W（k、k - 1、k + 1 三行），结果与 gearspan
窗口完全相同：接受同样的文本，给出同样的结果和同样的错误信息。

齿轮参数（每个值都按窗口读取输入框的方式读取；以“-”加字母开头的值请写成 --module=值）：
  -z, --teeth 齿数            齿数 z（必需）；写成 起..止 或 起..止:步长 时，
                              每个齿数输出一行
  -m, --module 模数           法向模数 m（必需）；W 的单位与模数相同
  -a, --pressure-angle 角度   法向压力角，单位为度（默认 20）
  -b, --helix-angle 角度      螺旋角，单位为度（默认 0，即直齿轮）
  -x, --profile-shift 系数    法向变位系数（默认 0）

批量计算：
      --batch 文件            从文件读取齿轮（“-”表示标准输入），CSV 或 TSV 格式，
                              第一行为表头；每个输入行输出一行
      --input-format 格式     csv 或 tsv（默认按文件名后缀 .csv、.tsv、.tab 判断，
                              否则表头含制表符即为 TSV）
  按列名查找各列（不区分大小写，忽略空格、“_”与“-”的差别）：
    z、teeth、齿数（必需）              m、module、模数（必需）
    alpha、pressure-angle、压力角       beta、helix-angle、螺旋角
    x、profile-shift、变位系数
  缺少的可选列取默认值。其他列原样输出。

输出：
  -f, --format 格式           text、csv、tsv 或 json（默认 text；批量计算时与输入格式相同）
      --decimal-separator 字符
                              读写数字所用的小数点，一个字符（默认“.”，与区域设置无关）
  -h, --help                  显示本帮助并退出
      --version               显示版本并退出

csv、tsv、json 的字段依次为输入列（z、m、alpha、beta、x，或批量文件自己的列），然后是
k、W_k、k_minus_1、W_k_minus_1、k_plus_1、W_k_plus_1、error。
结果即窗口显示的文本，长度按四舍六入五成双取四位小数；计算失败的齿轮在 error 中给出错误信息，
未算出的结果留空（JSON 中为 null）。json 每行一个对象：
{"input": {...}, "k": "4", ..., "error": null}。

退出状态：0 全部算出，1 有齿轮计算失败，2 用法或输入文件错误（信息中指明选项或行号）。

示例：
  gearspan-cli -z 30 -m 1
  gearspan-cli -z 10..100:10 -m 2 -a 20 --format csv
  gearspan-cli --batch gears.csv > spans.csv
)";

}  // namespace

bool MessagesInChinese() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return std::strncmp(value, "zh", 2) == 0;
    }
    return false;
}

const char* HelpText(bool chinese) { return chinese ? kChinese : kEnglish; }

}  // namespace gearspan::cli
