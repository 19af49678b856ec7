/*
 * Turns the argument list into a BatchOptions value and renders the option help, both from one
 * table. parse registers the entries of optionGroups with QCommandLineParser, helpText prints
 * them, and optionTable returns them in either language. After the syntax checks, parse reads each
 * value through small converters that supply the default of an absent option. yesNo, choice and
 * code throw UsageError for a value they cannot take, while date returns an invalid QDate instead.
 * The table only describes options: parse looks them up by literal names and holds the real
 * defaults, so the two must change together.
 */
#include "cli/CommandLine.h"

#include "cli/UsageError.h"
#include "base/ModuleFormats.h"

#include <QCommandLineParser>
#include <QLocale>

namespace consumo {

namespace {

// One option: its name, the name of its value (empty for a switch), the form
// field it stands for, what it does and its default; then what it does and its
// default in English, for the English manual page. Field names are the form's
// own and stay as they are.
struct OptionSpec {
    // Written without dashes, which dashed adds for messages and help. It must equal the literal
    // that parse looks up, since the parser knows only the names registered from this table.
    const char *name;
    // Null, not "", for a switch: helpText tests the pointer and would print a stray space after
    // the name for an empty string.
    const char *valueName;
    // Null when no form field corresponds, as for the connection and output options; helpText then
    // leaves out the "Campo" sentence.
    const char *field;
    const char *text;
    // Display text only. The default that applies is coded in parse: "sim" for estoque here goes
    // with the true passed to yesNo there. Null prints no default.
    const char *byDefault;
    // The two English texts are read by optionTable alone; helpText prints the Portuguese ones.
    const char *englishText;
    const char *englishByDefault;
};

// Groups and the options inside them are shown in table order, in the help text and in optionTable
// alike.
struct OptionGroup {
    const char *title;
    const char *englishTitle;
    QList<OptionSpec> options;
};

const QList<OptionGroup> &optionGroups()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and the pointers in the entries stay valid for callers.
    static const QList<OptionGroup> groups = {
        {"Conexão (libpq; sem nenhuma delas valem as variáveis PGHOST, PGPORT, PGDATABASE, PGUSER, PGSERVICE...)",
         "Connection (libpq; without either, the variables PGHOST, PGPORT, PGDATABASE, PGUSER, PGSERVICE... apply)",
         {
             {"servico", "NOME", nullptr, "Nome de um serviço do arquivo de serviços do PostgreSQL (pg_service.conf).", nullptr,
              "Name of a service in PostgreSQL's connection service file (pg_service.conf).", nullptr},
             {"conexao", "CADEIA",
              nullptr, "Cadeia de conexão da libpq (\"host=... dbname=...\") ou URI (\"postgresql://...\"), sem senha.",
              nullptr, "libpq connection string (\"host=... dbname=...\") or URI (\"postgresql://...\"), without a password.",
              nullptr},
         }},
        {"Filtro (os campos do formulário \"Consumo por Objeto de Custo\")",
         "Filter (the fields of the \"Consumo por Objeto de Custo\" form)",
         {
             {"empresa", "N", "Empresa",
              "Código da empresa; 0 para todas. Também a empresa da sessão (o logotipo); com 0, a empresa 1.",
              "0 ( <Todas>)",
              "Company code; 0 for all. Also the session's company (the logo); with 0, company 1.", "0 ( <Todas>)"},
             {"data-inicial", "DD/MM/AAAA", "Período (primeira data)", "Primeiro dia do período.", "hoje",
              "First day of the period.", "today"},
             {"data-final", "DD/MM/AAAA", "Período (segunda data)", "Último dia do período.", "hoje",
              "Last day of the period.", "today"},
             {"familia", "N", "Família", "Código da família; 0 para todas.", "0 (<Todos>)",
              "Family code; 0 for all.", "0 (<Todos>)"},
             {"grupo", "N", "Grupo", "Código do grupo dentro da família; 0 para todos.", "0 (<Todos>)",
              "Code of the group within the family; 0 for all.", "0 (<Todos>)"},
             {"material", "N", "Material", "Código do material; 0 para todos.", "0 (<Todos>)",
              "Material code; 0 for all.", "0 (<Todos>)"},
             {"almoxarifado", "N", "Almoxarifado", "Código do almoxarifado; 0 para todos.", "0 (<Todos>)",
              "Warehouse code; 0 for all.", "0 (<Todos>)"},
             {"objeto-custo", "N[,N...]", "Objeto Custo",
              "Códigos de objeto de custo, um por linha da lista do formulário; a opção pode se repetir "
              "e cada valor pode trazer vários códigos separados por vírgula. Uma entrada em branco é uma "
              "linha em branco da lista, que o relatório ignora; uma lista só de entradas em branco não é "
              "uma lista vazia: como no formulário, o relatório sai sem nenhum objeto de custo.",
              "nenhum (<Todos>)",
              "Cost-object codes, one per line of the form's list; the option may be repeated and each "
              "value may hold several codes separated by commas. A blank entry is a blank line of the "
              "list, which the report skips; a list of blank entries only is not an empty list: as in "
              "the form, the report comes out with no cost object.",
              "none (<Todos>)"},
             {"sem-objetos-filhos", nullptr, "Incluir Objetos Filhos",
              "Desmarca a caixa: só os objetos de custo listados, sem os seus descendentes. "
              "Só com --objeto-custo, como no formulário.",
              "marcada",
              "Clears the box: only the listed cost objects, without their descendants. "
              "Only with --objeto-custo, as in the form.",
              "checked"},
             {"resumo", "familia|objeto-custo", "Opções",
              "\"Resumo por Família\" ou \"Resumo por Objeto de Custo\".", "familia",
              "\"Resumo por Família\" (by family) or \"Resumo por Objeto de Custo\" (by cost object).", "familia"},
             {"exibir-segundo-nivel", "sim|nao", "Exibir Objeto de Custo / Exibir Familia",
              "Com resumo por família, exibe os objetos de custo; com resumo por objeto de custo, as famílias. "
              "Ignorada com --detalhes.",
              "sim",
              "With the summary by family, shows the cost objects; with the summary by cost object, the "
              "families. Ignored with --detalhes.",
              "sim"},
             {"exibir-materiais", "sim|nao", "Exibir Materiais", "Exibe os materiais. Ignorada com --detalhes.", "sim",
              "Shows the materials. Ignored with --detalhes.", "sim"},
             {"detalhes", nullptr, "Exibir Detalhes", "Relatório analítico, movimento a movimento.", "desmarcada",
              "Detailed report, movement by movement.", "cleared"},
             {"estoque", "sim|nao", "Itens: Estoque", "Itens retirados do estoque.", "sim",
              "Items taken from stock.", "sim"},
             {"aplicacao-materiais", "sim|nao", "Itens: Aplicação Direta (Materiais)",
              "Materiais aplicados diretamente.", "nao", "Materials applied directly.", "nao"},
             {"aplicacao-servico", "sim|nao", "Itens: Aplicação Direta (Serviço)",
              "Serviços aplicados diretamente.", "nao", "Services applied directly.", "nao"},
             {"valor", "custo-medio|ultima-compra", "Valor", "\"Custo Médio\" ou \"Última Compra\".", "custo-medio",
              "\"Custo Médio\" (average cost) or \"Última Compra\" (last purchase).", "custo-medio"},
         }},
        {"Saída",
         "Output",
         {
             {"saida", "ARQUIVO", nullptr,
              "Arquivo a gravar, pelo tipo: .pdf o relatório como seria impresso; .csv ou .xlsx as linhas do "
              "relatório (a planilha traz o filtro numa segunda folha). Obrigatória.",
              nullptr,
              "File to write, by its type: .pdf the report as it would be printed; .csv or .xlsx the "
              "report's lines (the workbook holds the filter in a second sheet). Required.",
              nullptr},
             {"mostrar-sql", nullptr, nullptr,
              "Mostra na saída padrão a instrução que a execução enviaria ao servidor, inteira, com os "
              "marcadores $n e os parâmetros desta execução (número, nome, tipo e valor como enviados), "
              "num PREPARE e num EXECUTE que o psql aceita, e sai sem emitir o relatório nem gravar arquivo. "
              "Conecta-se para validar a lista de objetos de custo, que vai como parâmetro, como numa sessão "
              "somente leitura: nada é gravado no banco. Dispensa --saida.",
              nullptr,
              "Prints on the standard output the statement the run would send to the server, whole, with its "
              "$n placeholders and this run's parameters (number, name, type and value as sent), as a PREPARE "
              "and an EXECUTE that psql takes, and exits without making the report or writing any file. It "
              "connects to validate the cost-object list, which goes as a parameter, as on a read-only "
              "session: nothing is written to the database. --saida is not needed.",
              nullptr},
             {"help", nullptr, nullptr, "Mostra esta ajuda.", nullptr, "Shows this help.", nullptr},
             {"version", nullptr, nullptr, "Mostra a versão do programa.", nullptr,
              "Shows the program's version.", nullptr},
         }},
    };
    return groups;
}

// The table's literals hold accented letters in UTF-8, so they are decoded explicitly instead of
// relying on a default conversion.
QString text(const char *s) { return QString::fromUtf8(s); }

QString dashed(const char *name) { return QStringLiteral("--") + text(name); }

// An absent option gives byDefault. A given one is trimmed and lowercased first, so " SIM " counts
// as true, but an empty value is an error. The message quotes the value as typed.
bool yesNo(const QCommandLineParser &parser, const char *name, bool byDefault)
{
    if (!parser.isSet(text(name)))
        return byDefault;
    const QString value = parser.value(text(name)).trimmed().toLower();
    if (value == QLatin1String("sim") || value == QLatin1String("s"))
        return true;
    // The accented form needs QStringLiteral: QLatin1String would read its two UTF-8 bytes as two
    // separate characters and never match.
    if (value == QLatin1String("nao") || value == QStringLiteral("não") || value == QLatin1String("n"))
        return false;
    throw UsageError(QStringLiteral("Valor inválido para %1: \"%2\" (use sim ou nao).")
                         .arg(dashed(name), parser.value(text(name))));
}

// One of the named choices; their index.
int choice(const QCommandLineParser &parser, const char *name, const QStringList &choices)
{
    // An absent option gives index 0, so the first entry of choices is the default and must be the
    // one the help names.
    if (!parser.isSet(text(name)))
        return 0;
    // The value is lowercased but the choices are not, so callers must list them in lowercase. For
    // the valor option, "Ultima-Compra" becomes "ultima-compra" and gives 1.
    const int index = int(choices.indexOf(parser.value(text(name)).trimmed().toLower()));
    if (index < 0)
        throw UsageError(QStringLiteral("Valor inválido para %1: \"%2\" (use %3).")
                             .arg(dashed(name), parser.value(text(name)), choices.join(QStringLiteral(" ou "))));
    return index;
}

// Up to this magnitude a double holds every whole number exactly; the next one, 9007199254740993,
// has no double of its own.
constexpr qint64 kLargestCode = Q_INT64_C(9007199254740992);

// A code box: a whole number, 0 when not given; its text as the box shows it.
CodeFilter code(const QCommandLineParser &parser, const char *name)
{
    CodeFilter filter;
    if (!parser.isSet(text(name)))
        return filter;
    bool ok = false;
    // The conversion fails on an empty text, on "12a" and on numbers too large for 64 bits, which
    // therefore get the whole-number message. 9007199254740993 converts and is refused by the
    // range check instead.
    const qint64 value = parser.value(text(name)).trimmed().toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("Valor inválido para %1: \"%2\" (um código, número inteiro).")
                             .arg(dashed(name), parser.value(text(name))));
    // The form's boxes take no code beyond 2^53, and neither does the program.
    if (value > kLargestCode || value < -kLargestCode)
        throw UsageError(QStringLiteral("Valor inválido para %1: \"%2\" (o código passa de %3, o maior que o campo comporta).")
                             .arg(dashed(name), parser.value(text(name)).trimmed(), QString::number(kLargestCode)));
    filter.value = value;
    // The text is rebuilt from the number, not copied from the argument: "007" gives the value 7
    // and the text "7".
    filter.text = QString::number(value);
    return filter;
}

// A date as the form's date boxes take it; no date when the text is not one.
QDate date(const QCommandLineParser &parser, const char *name, const QDate &today)
{
    if (!parser.isSet(text(name)))
        return today;
    // A text that is no real date, such as 31/02/2024, gives an invalid QDate and no exception.
    // parse stores it in the filter unchecked, so code that reads the filter must expect one.
    return QDate::fromString(parser.value(text(name)).trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// The cost-object list: one line per code, in the order given. A blank entry
// is a blank line of the form's list, which the run skips; a list of blank
// lines alone is still a list (of no cost object), as in the form.
QString costObjects(const QCommandLineParser &parser)
{
    // Repeated options and comma lists end up in one flat list. The split keeps empty parts, so
    // "10,,20" gives three lines, the middle one blank. Without the option there are no lines and
    // the result is an empty string.
    QStringList lines;
    for (const QString &value : parser.values(QStringLiteral("objeto-custo")))
        for (const QString &code : value.split(QLatin1Char(','))) {
            const QString trimmed = code.trimmed();
            // A blank entry becomes one space, not an empty line. With --objeto-custo "" alone, an
            // empty line would join to an empty string, the same as not giving the option; the
            // space keeps the list non-empty.
            lines << (trimmed.isEmpty() ? QStringLiteral(" ") : trimmed);
        }
    return lines.join(QLatin1Char('\n'));
}

// Every option but the cost-object list goes once: a second value would
// silently win over the first (a second --conexao, for one).
void refuseRepeats(const QCommandLineParser &parser)
{
    // optionNames lists a name once per occurrence, as typed and without dashes, so a repeat shows
    // up as a name already seen.
    QStringList seen;
    for (QString name : parser.optionNames()) {
        // -h is listed under its short name. Mapping it to the long one makes "-h --help" count as
        // a repeat.
        if (name == QLatin1String("h"))
            name = QStringLiteral("help");
        if (name == QLatin1String("objeto-custo"))
            continue;
        if (seen.contains(name))
            throw UsageError(QStringLiteral("A opção --%1 foi dada mais de uma vez; dê-a uma só vez.").arg(name));
        seen << name;
    }
}

} // namespace

// The order of the steps matters: syntax first, then repeats, then the early return for help and
// version, and only then the required output and the filter values. The first problem found is
// thrown as UsageError, so a user sees one message at a time. today is passed in, which keeps the
// result dependent on the arguments alone.
BatchOptions CommandLine::parse(const QStringList &arguments, const QDate &today)
{
    QCommandLineParser parser;
    // Makes -saida mean the same as --saida. In the parser's default mode it would be read as a
    // cluster of the one-letter options s, a, i, d and a.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionGroup &group : optionGroups()) {
        for (const OptionSpec &entry : group.options) {
            QStringList names{text(entry.name)};
            if (names.first() == QLatin1String("help"))
                names << QStringLiteral("h");
            QCommandLineOption option(names, text(entry.text));
            // The value name does more than fill the help: an option without one is a switch to
            // the parser and takes no value.
            if (entry.valueName)
                option.setValueName(text(entry.valueName));
            parser.addOption(option);
        }
    }
    // parse reports a failure by its return value, whereas process would print the error and end
    // the program itself, bypassing the caller's exit status.
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("Argumento inesperado: \"%1\".").arg(parser.positionalArguments().first()));

    // Placed before the help and version test, so a repeated option is refused even when help is
    // asked for.
    refuseRepeats(parser);
    BatchOptions options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    // Returns before the output check, so --help works without --saida. The other values are not
    // read, and a bad one raises no error here.
    if (options.help || options.version)
        return options;

    // An option that was not given reads as an empty string, which BatchConnection takes as not
    // set and leaves out of the connection parameters.
    options.connection.service = parser.value(QStringLiteral("servico"));
    options.connection.conninfo = parser.value(QStringLiteral("conexao"));
    options.output = parser.value(QStringLiteral("saida"));
    options.showSql = parser.isSet(QStringLiteral("mostrar-sql"));
    // Tests the value and not its presence, so --saida "" is refused like a missing option.
    if (options.output.isEmpty() && !options.showSql)
        throw UsageError(QStringLiteral("Informe o arquivo a gravar com --saida ARQUIVO (.pdf, .csv ou .xlsx)."));

    // The converters run in this order, so with several bad values the first one read here decides
    // the message.
    ReportFilter &f = options.filter;
    // Only the number is kept for the company; the other codes keep the whole CodeFilter, with its
    // text.
    f.company = code(parser, "empresa").value;
    f.firstDay = date(parser, "data-inicial", today);
    f.lastDay = date(parser, "data-final", today);
    f.family = code(parser, "familia");
    f.group = code(parser, "grupo");
    f.material = code(parser, "material");
    f.warehouse = code(parser, "almoxarifado");
    f.costObjects = costObjects(parser);
    // Needs costObjects to be filled already. A list of blank entries passes the test below,
    // because its lines hold spaces and the string is not empty.
    if (parser.isSet(QStringLiteral("sem-objetos-filhos"))) {
        // The form enables the box only while the list holds codes.
        if (f.costObjects.isEmpty())
            throw UsageError(QStringLiteral("--sem-objetos-filhos só vale com --objeto-custo: sem objetos de custo, "
                                            "\"Incluir Objetos Filhos\" fica marcada."));
        f.includeChildren = false;
    }
    // Index 0 stands both for "familia" and for an absent option; "objeto-custo" is index 1 and
    // selects CostObject.
    f.summary = choice(parser, "resumo", {QStringLiteral("familia"), QStringLiteral("objeto-custo")}) == 0
                    ? ReportFilter::Summary::Family
                    : ReportFilter::Summary::CostObject;
    f.details = parser.isSet(QStringLiteral("detalhes"));
    // The defaults of these five calls are repeated as "sim" or "nao" in optionGroups, and a
    // change here needs the same change there.
    f.showSecondLevel = yesNo(parser, "exibir-segundo-nivel", true);
    f.showMaterials = yesNo(parser, "exibir-materiais", true);
    f.stock = yesNo(parser, "estoque", true);
    f.directMaterials = yesNo(parser, "aplicacao-materiais", false);
    f.directServices = yesNo(parser, "aplicacao-servico", false);
    // The index itself is stored: 0 for custo-medio or no option, 1 for ultima-compra. Reordering
    // this list would change the meaning of the stored value.
    f.valueBasis = choice(parser, "valor", {QStringLiteral("custo-medio"), QStringLiteral("ultima-compra")});
    return options;
}

QString CommandLine::helpText()
{
    QString out;
    // One arg call fills both usage lines, since it replaces every occurrence of %1.
    out += QStringLiteral("Uso: %1 [opções] --saida ARQUIVO\n"
                          "     %1 [opções] --mostrar-sql\n\n").arg(programName());
    out += QStringLiteral(
        "Emite o relatório \"Consumo por Objeto de Custo\" sem janela, com o filtro do formulário dado em\n"
        "opções, e grava o arquivo pedido. Nunca passe uma senha na linha de comando: use a variável\n"
        "PGPASSWORD, o arquivo ~/.pgpass ou o arquivo de serviços.\n");
    for (const OptionGroup &group : optionGroups()) {
        out += QLatin1Char('\n') + text(group.title) + QStringLiteral(":\n");
        for (const OptionSpec &entry : group.options) {
            out += QStringLiteral("  ") + dashed(entry.name);
            if (entry.valueName)
                out += QLatin1Char(' ') + text(entry.valueName);
            out += QStringLiteral("\n      ");
            if (entry.field)
                out += QStringLiteral("Campo \"%1\". ").arg(text(entry.field));
            out += text(entry.text);
            if (entry.byDefault)
                out += QStringLiteral(" Padrão: %1.").arg(text(entry.byDefault));
            out += QLatin1Char('\n');
        }
    }
    // The codes are typed into this text and not taken from ExitStatus, so a change of codes there
    // has to be repeated here.
    out += QStringLiteral(
        "\nCódigos de saída: 0 arquivo gravado; 2 opções inválidas ou filtro que o formulário recusaria\n"
        "(a mensagem do formulário vai para a saída de erros); 3 erro do banco de dados (a mensagem do\n"
        "servidor); 4 arquivo de saída que não pôde ser gravado (também com o disco cheio ou além do\n"
        "limite de tamanho de arquivo, ulimit -f); 5 erro interno do programa (uma falha dele mesmo, não\n"
        "do banco de dados nem das opções); 1 qualquer outra falha.\n"
        "O progresso aparece na saída de erros só quando ela é um terminal. Cada opção vale uma vez só\n"
        "(salvo --objeto-custo). SIGINT ou SIGTERM interrompem a execução: o comando em curso no servidor\n"
        "é cancelado, o arquivo em preparo é apagado e o programa sai com 128 mais o número do sinal.\n");
    return out;
}

QString CommandLine::versionText()
{
    // QStringLiteral accepts nothing but a literal, so CONSUMO_VERSION must expand to a quoted
    // string. No line end is added; BatchReport::run appends it when printing.
    return programName() + QLatin1Char(' ') + QStringLiteral(CONSUMO_VERSION);
}

// Gives the table as data, with names undashed and the field and value names the same in both
// languages. Only the titles, descriptions and defaults follow the language.
QList<CommandLine::OptionHelpGroup> CommandLine::optionTable(Language language)
{
    const bool english = language == Language::English;
    // Turns a null pointer into a null QString, so a caller can recognise a missing value name,
    // field or default with isEmpty.
    const auto optional = [](const char *s) { return s ? text(s) : QString(); };
    QList<OptionHelpGroup> table;
    for (const OptionGroup &group : optionGroups()) {
        OptionHelpGroup out{text(english ? group.englishTitle : group.title), {}};
        for (const OptionSpec &entry : group.options)
            out.options.append({text(entry.name), optional(entry.valueName), optional(entry.field),
                                text(english ? entry.englishText : entry.text),
                                optional(english ? entry.englishByDefault : entry.byDefault)});
        table.append(out);
    }
    return table;
}

} // namespace consumo
