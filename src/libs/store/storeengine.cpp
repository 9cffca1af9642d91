// The engine's dispatch: which categories and operations a method name
// reaches, and the one a request names when several serve it.

#include "storeengine_p.h"

#include <algorithm>

namespace {

// The suffix is matched in any letter case, but goes into the audit trail's method name as spelled
// here. Rights are bits of the user's mask, so a mask of 5 allows add, edit, undo and verify but
// no delete. List must stay first: opInfo falls back to the first row.
const OpInfo kOps[] = {
    {CategoryOp::List, "list", 0, "查看"},   {CategoryOp::View, "View", 0, "查看"},
    {CategoryOp::Add, "Add", 1, "新增"},     {CategoryOp::Edit, "Edit", 1, "修改"},
    {CategoryOp::Del, "Del", 2, "删除"},     {CategoryOp::Verify, "Verify", 4, "复核"},
    {CategoryOp::Undo, "Undo", 1, "撤销"},
};

} // namespace

const OpInfo &opInfo(CategoryOp op)
{
    for (const OpInfo &i : kOps)
        if (i.op == op)
            return i;
    return kOps[0];
}

// Letter case is ignored and the first match in context order wins; a caller must expect nullptr
// for an unknown prefix.
const CategoryDef *findCategory(const StoreContext &ctx, const char *methodPrefix)
{
    for (const CategoryDef *c : ctx.categories)
        if (qstricmp(c->methodPrefix, methodPrefix) == 0)
            return c;
    return nullptr;
}

namespace {

// One way a method reaches a category.
struct Served
{
    QString name; // as declared, for the audit trail
    const CategoryDef *def;
    enum Kind { Operation, ChildCount, CodeList, ScheduleList, ScheduleUpdate, ScheduleCopy, Own } kind;
    CategoryOp op = CategoryOp::List;
    // Index into def->schedules for the three schedule kinds, -1 for the others.
    int schedule = -1;
    MethodHandler own{};
};

// Collects every match instead of stopping at the first, because categoryMethod decides from the
// whole list whether the method is shared. Order counts, since the first entry serves a method
// that is not: categories in context order, and within one its operations before its other
// methods.
QVector<Served> servedBy(const StoreContext &ctx, const QString &method)
{
    QVector<Served> found;
    auto is = [&](const QString &name) { return method.compare(name, Qt::CaseInsensitive) == 0; };
    auto isName = [&](const char *name) { return name && is(QString::fromLatin1(name)); };
    auto named = [](const char *name) { return QString::fromLatin1(name); };
    for (const CategoryDef *def : ctx.categories) {
        // Without declared ops a category answers to its prefix with each suffix of kOps: "Gqhq"
        // gives "Gqhq_list" to "Gqhq_Undo". Once it declares ops, only those names reach its
        // operations.
        if (def->ops.isEmpty()) {
            for (const OpInfo &i : kOps)
                if (const QString name = QString::fromLatin1(def->methodPrefix) + QLatin1Char('_') + QLatin1String(i.suffix);
                    is(name))
                    found.append({name, def, Served::Operation, i.op});
        } else {
            for (const OpMethod &m : def->ops)
                if (isName(m.method))
                    found.append({named(m.method), def, Served::Operation, m.op});
        }
        if (isName(def->parent.countMethod))
            found.append({named(def->parent.countMethod), def, Served::ChildCount});
        if (isName(def->instrument.codeListMethod))
            found.append({named(def->instrument.codeListMethod), def, Served::CodeList});
        for (int s = 0; s < def->schedules.size(); ++s) {
            if (isName(def->schedules[s].listMethod))
                found.append({named(def->schedules[s].listMethod), def, Served::ScheduleList, CategoryOp::List, s});
            if (isName(def->schedules[s].updateMethod))
                found.append({named(def->schedules[s].updateMethod), def, Served::ScheduleUpdate, CategoryOp::List, s});
            if (isName(def->schedules[s].copyMethod))
                found.append({named(def->schedules[s].copyMethod), def, Served::ScheduleCopy, CategoryOp::List, s});
        }
        for (const CategoryMethod &m : def->methods)
            if (isName(m.method))
                found.append({named(m.method), def, Served::Own, CategoryOp::List, -1, m.handler});
    }
    return found;
}

int serve(StoreContext &ctx, const Served &s, const ParamDoc &p, QString &result, QString &error)
{
    // A new engine for each call, so the new number and author state it keeps in members never
    // carry over to another request.
    Engine e(ctx, *s.def, s.name);
    switch (s.kind) {
    case Served::Operation:
        switch (s.op) {
        case CategoryOp::List:
            return e.list(p, result, error);
        case CategoryOp::View:
            return e.view(p, result, error);
        default:
            return e.change(s.op, p, result, error);
        }
    case Served::ChildCount:
        return e.childCount(p, result, error);
    case Served::CodeList:
        return e.codeList(p, result, error);
    case Served::ScheduleList:
        return e.scheduleList(s.def->schedules[s.schedule], p, result, error);
    case Served::ScheduleUpdate:
        return e.scheduleUpdate(s.def->schedules[s.schedule], p, result, error);
    case Served::ScheduleCopy:
        return e.scheduleCopy(s.def->schedules[s.schedule], p, result, error);
    case Served::Own:
        return s.own(ctx, p, result, error);
    }
    return -1;
}

// A method several categories serve (the quotes' view and verify): the
// request must name a record of exactly one of them.
// A request naming a key part that one of the categories has and another
// has not is not the other's (a debt quote's verify names its source and
// credibility, which no equity quote has).
QVector<Served> namedBy(const QVector<Served> &served, const ParamDoc &p)
{
    const auto hasKeyPart = [&](const CategoryDef &def, const char *attribute) {
        return std::any_of(def.columns.begin(), def.columns.end(), [&](const CategoryColumn &c) {
            return c.key && c.attribute && qstricmp(c.attribute, attribute) == 0;
        });
    };
    QVector<Served> kept;
    for (const Served &s : served) {
        bool foreign = false;
        // With keys {a, b} and {a, b, c}, a request giving c drops the first category, while one
        // giving only a and b keeps both. Comparing s with itself changes nothing, as it has all
        // its own key parts.
        for (const Served &o : served)
            for (const CategoryColumn &c : o.def->columns)
                if (c.key && c.attribute && p.has(QString::fromLatin1(c.attribute)) && !hasKeyPart(*s.def, c.attribute))
                    foreign = true;
        if (!foreign)
            kept << s;
    }
    // When each category lacks some key part given, the full list goes back, so serveShared still
    // has one to answer with.
    return kept.isEmpty() ? served : kept;
}

int serveShared(StoreContext &ctx, const QVector<Served> &all, const ParamDoc &p, QString &result, QString &error)
{
    const QVector<Served> served = namedBy(all, p);
    int chosen = -1, firstFound = -1, applicableTotal = 0;
    for (int i = 0; i < served.size(); ++i) {
        // This all is a count and hides the parameter of the same name; the candidates are in
        // served from here on.
        int all = 0, applicable = 0;
        if (!Engine(ctx, *served[i].def).count(served[i].op, p, all, applicable, error))
            return -1;
        if (all > 0 && firstFound < 0)
            firstFound = i;
        // Keeps the last category that applies, which is the only one whenever chosen is used (a
        // total of 1).
        if (applicable > 0)
            chosen = i;
        applicableTotal += applicable;
    }
    // Two applicable records are ambiguous whether they sit in one category or in two. Indexing by
    // firstFound relies on count including the applicable records in all.
    if (applicableTotal > 1) {
        const Engine first(ctx, *served[firstFound].def);
        KeyRequest kr;
        first.readKeyRequest(served[firstFound].op, p, kr, error);
        error = first.ambiguousText(kr);
        return -1;
    }
    // One that applies; else the first that names a record, or the first
    // category, gives its own answer or refusal.
    const int index = applicableTotal == 1 ? chosen : firstFound >= 0 ? firstFound : 0;
    // With all/applicable counts of 1/0 and 1/1 the second category serves; with 0/0 and 1/0 the
    // second again, to give its own refusal.
    return serve(ctx, served[index], p, result, error);
}

} // namespace

MethodHandler categoryMethod(const StoreContext &ctx, const QString &method)
{
    const QVector<Served> served = servedBy(ctx, method);
    if (served.isEmpty())
        return {};
    // A list names no single record and an add has none yet, so counting records could not choose
    // between categories. For these, and for matches of differing kind or operation, the first
    // match serves alone.
    const bool shared = served.size() > 1 && std::all_of(served.begin(), served.end(), [&](const Served &s) {
                            return s.kind == Served::Operation && s.op == served.first().op && s.op != CategoryOp::List
                                && s.op != CategoryOp::Add;
                        });
    if (shared)
        return [served](StoreContext &c, const ParamDoc &p, QString &result, QString &error) {
            return serveShared(c, served, p, result, error);
        };
    const Served first = served.first();
    return [first](StoreContext &c, const ParamDoc &p, QString &result, QString &error) {
        return serve(c, first, p, result, error);
    };
}
