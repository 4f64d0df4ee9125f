/*
 * Runs the migration code against a real PostgreSQL cluster and checks what it leaves in the
 * tables. The first tests cover the bookkeeping: one run per name, rollback on failure, order by
 * name. The library tests then act as signed-up users on a direct connection, to check the access
 * rules and column types that the migrations set up. The last test does without the fixture and
 * starts a backend twice on one data directory.
 */
#include "database.h"
#include "migrations.h"
#include "test_backend.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace tavora::backend::test {
namespace {

class MigrationsTest : public BackendTest {
protected:
    // Connects straight to the fixture's cluster, so a test can run SQL without going through the
    // server's HTTP interface.
    std::unique_ptr<Database> connect() { return Database::connect(m_cluster->connectionInfo()); }
};

QStringList bundledNames()
{
    QStringList names;
    for (const Migration& migration : bundledMigrations()) {
        names.append(migration.name);
    }
    return names;
}

TEST_F(MigrationsTest, EachMigrationAppliesOnce)
{
    const QStringList names = bundledNames();
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.first(), QStringLiteral("001_auth.sql"));
    // Equality covers the order too, and shows that the fixture's database had no migration
    // recorded when its backend started.
    EXPECT_EQ(m_backend->appliedMigrations(), names);

    // The second backend finds the names recorded by the first, so it has nothing to apply.
    const std::unique_ptr<Backend> restarted = startAnother();
    EXPECT_TRUE(restarted->appliedMigrations().isEmpty());
    const SqlResult recorded =
        connect()->exec(QStringLiteral("select name from schema_migrations order by name"));
    ASSERT_EQ(recorded.rowCount(), names.size());
    for (int i = 0; i < recorded.rowCount(); ++i) {
        EXPECT_EQ(recorded.text(i, u"name"), names[i]);
    }
}

TEST_F(MigrationsTest, AFailingMigrationLeavesNothingBehind)
{
    const std::unique_ptr<Database> database = connect();
    // The bad script creates a table before it fails, which shows that statements ahead of the
    // error are undone as well. The leading 9 lets the query below pick out just these two names.
    const QList<Migration> migrations{
        {QStringLiteral("900_good.sql"), QStringLiteral("create table good_one (x int);")},
        {QStringLiteral("901_bad.sql"),
         QStringLiteral("create table half_done (x int); select no_such_function();")},
    };
    EXPECT_THROW(applyMigrations(*database, migrations), DatabaseError);
    // to_regclass gives null for a missing table where a plain select would raise an error, so a
    // missing value means that the table does not exist.
    const auto exists = [&database](const QString& table) {
        return database->exec(QStringLiteral("select to_regclass($1) as t"), {table})
            .value(0, u"t")
            .has_value();
    };
    // The good migration was committed before the bad one began, so it survives the exception.
    EXPECT_TRUE(exists(QStringLiteral("good_one")));
    EXPECT_FALSE(exists(QStringLiteral("half_done")));
    const SqlResult recorded = database->exec(
        QStringLiteral("select name from schema_migrations where name like '9%' order by name"));
    ASSERT_EQ(recorded.rowCount(), 1);
    EXPECT_EQ(recorded.text(0, u"name"), QStringLiteral("900_good.sql"));
}

TEST_F(MigrationsTest, MigrationsRunInNameOrder)
{
    const std::unique_ptr<Database> database = connect();
    // The child is listed first on purpose. Its foreign key needs the parent table, so running the
    // scripts in the given order would fail.
    const QStringList applied = applyMigrations(
        *database,
        {{QStringLiteral("951_child.sql"),
          QStringLiteral("create table child (id int references parent (id));")},
         {QStringLiteral("950_parent.sql"), QStringLiteral("create table parent (id int primary "
                                                           "key);")}});
    EXPECT_EQ(applied,
              (QStringList{QStringLiteral("950_parent.sql"), QStringLiteral("951_child.sql")}));
}

// The library tables answer to the caller's id, set per transaction as the server will.
class LibraryAccessTest : public MigrationsTest {
protected:
    QString userId(const QString& email)
    {
        return signUp(email, QStringLiteral("secret12"))
            .value(QStringLiteral("user"))
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

    // Call this inside an open transaction. The third argument of set_config and the word "local"
    // both limit the setting to the current transaction, so the commit or rollback puts the
    // connection back to its own role.
    void actAs(Database& database, const QString& id)
    {
        database.exec(QStringLiteral("select set_config('request.jwt.claim.sub', $1, true)"), {id});
        database.exec(QStringLiteral("set local role authenticated"));
    }
};

TEST_F(LibraryAccessTest, UsersSeeAndWriteOnlyTheirOwnRows)
{
    const QString ada = userId(QStringLiteral("ada@example.org"));
    const QString bob = userId(QStringLiteral("bob@example.org"));
    const std::unique_ptr<Database> database = connect();
    {
        // This transaction has to end before the next user's begins, because the role and the
        // caller's id last until then.
        Transaction transaction(*database);
        actAs(*database, ada);
        // The inserts name no user_id, so the database itself has to supply the owner.
        database->exec(QStringLiteral("insert into folders (id, name) values ('f-ada', 'Mine')"));
        database->exec(QStringLiteral("insert into decks (id, name) values ('d-ada', 'Private')"));
        database->exec(QStringLiteral("insert into decks (id, name, is_public) values "
                                      "('d-pub', 'Shared', true)"));
        database->exec(QStringLiteral("insert into cards (id, deck_id, prompt) values "
                                      "('c-1', 'd-ada', 'q'), ('c-2', 'd-pub', 'q')"));
        transaction.commit();
    }
    Transaction transaction(*database);
    actAs(*database, bob);
    EXPECT_TRUE(database->exec(QStringLiteral("select id from folders")).isEmpty());
    const SqlResult decks = database->exec(QStringLiteral("select id from decks"));
    // Of the two decks only the shared one is visible to another user, and with it the card it
    // holds: c-2, but not c-1.
    ASSERT_EQ(decks.rowCount(), 1);
    EXPECT_EQ(decks.text(0, u"id"), QStringLiteral("d-pub"));
    const SqlResult cards = database->exec(QStringLiteral("select id from cards"));
    ASSERT_EQ(cards.rowCount(), 1);
    EXPECT_EQ(cards.text(0, u"id"), QStringLiteral("c-2"));
    // Row security hides rows from an update or delete instead of raising an error, so these
    // statements succeed and touch nothing. That holds even for d-pub, which this user may read.
    EXPECT_EQ(
        database->exec(QStringLiteral("update folders set name = 'taken' returning id")).rowCount(),
        0);
    EXPECT_EQ(database->exec(QStringLiteral("delete from decks returning id")).rowCount(), 0);
    // An insert that breaks a policy does raise an error, with SQLSTATE 42501 (insufficient
    // privilege). It comes last because a failed statement aborts the whole transaction.
    try {
        database->exec(QStringLiteral("insert into folders (id, user_id, name) values "
                                      "('f-forged', $1::uuid, 'Not mine')"),
                       {ada});
        ADD_FAILURE() << "a row in another user's name was written";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.sqlState(), QByteArray("42501"));
    }
}

TEST_F(LibraryAccessTest, ContentColumnsKeepNulCharacters)
{
    const QString ada = userId(QStringLiteral("ada@example.org"));
    const std::unique_ptr<Database> database = connect();
    Transaction transaction(*database);
    actAs(*database, ada);
    database->exec(QStringLiteral("insert into decks (id) values ('d')"));
    // In a raw literal the escape stays six plain characters, not a NUL. PostgreSQL's json type
    // keeps its input text as written, while jsonb refuses this escape, so columns turned into
    // jsonb would fail here.
    const QString diagram = QStringLiteral(R"([{"side":"answer","label":null,"data":"a\u0000b"}])");
    database->exec(QStringLiteral("insert into cards (id, deck_id, diagram_data, table_data, "
                                  "metadata) values ('c', 'd', $1::json, $1::json, $1::json)"),
                   {diagram});
    const SqlResult row = database->exec(QStringLiteral(
        "select diagram_data::text as d, table_data::text as t, metadata::text as m from cards"));
    EXPECT_EQ(row.text(0, u"d"), diagram);
    EXPECT_EQ(row.text(0, u"t"), diagram);
    EXPECT_EQ(row.text(0, u"m"), diagram);
}

TEST(BackendDataDirTest, MakesItsOwnClusterAndSecretOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The database user has to pass through on its way to its own directories.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ExeGroup | QFile::ExeOther);
    BackendOptions options;
    options.dataDir = dir.filePath(QStringLiteral("data"));
    options.port = 0;
    options.passwordIterations = 1000;
    QByteArray secret;
    {
        // The block destroys the first backend before the second one starts on the same directory.
        const std::unique_ptr<Backend> first = Backend::start(options);
        EXPECT_FALSE(first->appliedMigrations().isEmpty());
        QFile secretFile(options.dataDir + QStringLiteral("/jwt-secret"));
        ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
        secret = secretFile.readAll();
        EXPECT_GE(secret.size(), 32);
        // Masks out the owner's bits: the result is empty only if group and others can neither
        // read nor write the secret.
        EXPECT_EQ(secretFile.permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_TRUE(QFileInfo(options.dataDir + QStringLiteral("/outbox")).isDir());
        EXPECT_TRUE(QFileInfo::exists(options.dataDir + QStringLiteral("/postgres/PG_VERSION")));
    }
    // Nothing left to apply and an unchanged secret show that the second start reused the cluster
    // and the file instead of making new ones.
    const std::unique_ptr<Backend> second = Backend::start(options);
    EXPECT_TRUE(second->appliedMigrations().isEmpty());
    QFile secretFile(options.dataDir + QStringLiteral("/jwt-secret"));
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(secretFile.readAll(), secret);
}

} // namespace
} // namespace tavora::backend::test
