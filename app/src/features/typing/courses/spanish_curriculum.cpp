/*
 * Builds the ten-unit Spanish typing curriculum, from the home row to timed runs.
 * buildSpanishCurriculum hands the keyboard-row, digit, frequent-word and speed units to
 * EuroBuilder with Spanish titles and word lists, and writes out units 4, 5, 7 and 8 lesson by
 * lesson. Later units lean on keys taught in earlier ones, so the contents of the word lists
 * depend on the unit order. Random texts here come from the builder's generator, which makes the
 * order of draws part of the result.
 */
#include "curricula.h"
#include "european_plan.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::typing {
namespace spanish_parts {

// Words of two to four letters without accents or ñ. The lists are filled during start-up, so
// buildSpanishCurriculum must not be called from another file's static initialiser, where they
// could still be empty.
const QStringList kShort{u"el"_s, u"la"_s, u"de"_s,  u"que"_s, u"en"_s,  u"un"_s,   u"no"_s, u"se"_s,
                         u"lo"_s, u"le"_s, u"su"_s,  u"mi"_s,  u"tu"_s,  u"si"_s,   u"yo"_s, u"ya"_s,
                         u"es"_s, u"te"_s, u"ni"_s,  u"ir"_s,  u"ver"_s, u"dos"_s,  u"sol"_s, u"mar"_s,
                         u"pan"_s, u"rey"_s, u"voz"_s, u"paz"_s, u"tres"_s, u"casa"_s};
// Four blocks of twelve words, matching the four numbered frequent-word titles of unit 9. Accented
// words such as más, él and qué can stand here because the blocks are first used in unit 9, after
// the accents of unit 5.
const QList<QStringList> kBlocks{
    {u"el"_s, u"la"_s, u"de"_s, u"que"_s, u"y"_s, u"a"_s, u"en"_s, u"un"_s, u"ser"_s, u"se"_s,
     u"no"_s, u"lo"_s},
    {u"por"_s, u"con"_s, u"su"_s, u"para"_s, u"como"_s, u"estar"_s, u"tener"_s, u"le"_s, u"todo"_s,
     u"pero"_s, u"más"_s, u"me"_s},
    {u"hacer"_s, u"o"_s, u"poder"_s, u"decir"_s, u"este"_s, u"ir"_s, u"otro"_s, u"ese"_s, u"si"_s,
     u"ya"_s, u"ver"_s, u"dar"_s},
    {u"cuando"_s, u"él"_s, u"muy"_s, u"sin"_s, u"vez"_s, u"mucho"_s, u"saber"_s, u"qué"_s,
     u"sobre"_s, u"mi"_s, u"uno"_s, u"casa"_s},
};
const QStringList kMedium{u"tiempo"_s,  u"persona"_s, u"trabajo"_s, u"ejemplo"_s, u"manera"_s,
                          u"momento"_s, u"problema"_s, u"hombre"_s, u"mujer"_s,   u"palabra"_s,
                          u"semana"_s,  u"ciudad"_s,  u"mundo"_s,   u"parte"_s,   u"grupo"_s,
                          u"punto"_s,   u"forma"_s,   u"vida"_s,    u"agua"_s,    u"noche"_s};
// Eight of the 29 entries, such as niño and señor, need ñ but no accent mark, and pingüino needs
// ü, so sampling from this list has to wait for unit 4 and for the ü lesson of unit 5.
const QStringList kAccent{u"más"_s,     u"está"_s,    u"así"_s,     u"aquí"_s,    u"día"_s,
                          u"país"_s,    u"también"_s, u"después"_s, u"según"_s,   u"número"_s,
                          u"público"_s, u"música"_s,  u"rápido"_s,  u"fácil"_s,   u"árbol"_s,
                          u"época"_s,   u"área"_s,    u"línea"_s,   u"página"_s,  u"máquina"_s,
                          u"pequeño"_s, u"español"_s, u"niño"_s,    u"año"_s,     u"señor"_s,
                          u"mañana"_s,  u"baño"_s,    u"sueño"_s,   u"pingüino"_s};
const QStringList kEnye{u"niño"_s,    u"año"_s,     u"señor"_s, u"mañana"_s, u"baño"_s,
                        u"sueño"_s,   u"español"_s, u"pequeño"_s, u"señal"_s, u"caña"_s,
                        u"leña"_s,    u"puño"_s,    u"daño"_s,  u"moño"_s};
// Holds only letters of the top and home rows, as unit 2 uses it before the bottom row is taught:
// siete fits, while nuevo belongs in kBottom for its n and v.
const QStringList kTop{u"que"_s,   u"te"_s,    u"se"_s,     u"le"_s,     u"es"_s,     u"de"_s,
                       u"el"_s,    u"lo"_s,    u"su"_s,     u"tu"_s,     u"si"_s,     u"yo"_s,
                       u"ir"_s,    u"ti"_s,    u"rey"_s,    u"ley"_s,    u"sed"_s,    u"red"_s,
                       u"tres"_s,  u"fue"_s,   u"este"_s,   u"siete"_s,  u"puerto"_s, u"fuerte"_s,
                       u"fiesta"_s, u"quiere"_s, u"queso"_s, u"letra"_s, u"lista"_s,  u"todo"_s};
const QStringList kBottom{u"no"_s,     u"en"_s,    u"un"_s,     u"con"_s,    u"por"_s,
                          u"una"_s,    u"los"_s,   u"del"_s,    u"como"_s,   u"bien"_s,
                          u"muy"_s,    u"vez"_s,   u"ver"_s,    u"casa"_s,   u"vida"_s,
                          u"mismo"_s,  u"mundo"_s, u"nunca"_s,  u"nombre"_s, u"hombre"_s,
                          u"nuevo"_s,  u"bueno"_s, u"cosa"_s,   u"cinco"_s,  u"vamos"_s,
                          u"vivir"_s,  u"blanco"_s, u"cuando"_s, u"tiempo"_s, u"cambio"_s};
// Some entries contain a space, such as 5 € and {a b}, so six sampled entries can make more than
// six separate chunks to type.
const QStringList kAltGr{u"ana@correo.es"_s, u"info@prueba.es"_s, u"5 €"_s,  u"10 €"_s,
                         u"{x}"_s,           u"{a b}"_s,          u"[1]"_s,  u"[ok]"_s,
                         u"€uro"_s,          u"precio: 9 €"_s};

EuroMember spanish()
{
    EuroMember m;
    m.code = u"es"_s;
    m.seed = 71;
    m.newKeyTitles = {u"Calentamiento"_s, u"Grupos"_s, u"Con anclas"_s};
    m.pairTitles = {u"Estirar"_s, u"Grupos"_s, u"Mezcla"_s};
    m.accentTitles = {u"Tecla muerta ´ + vocal"_s, u"Palabras"_s};
    m.digitTitles = {u"Teclas"_s, u"Mezcla"_s};
    m.homeAnchors = {u"a"_s, u"s"_s, u"d"_s, u"k"_s, u"l"_s};
    return m;
}

} // namespace spanish_parts


Curriculum buildSpanishCurriculum()
{
    using namespace spanish_parts;
    EuroBuilder b(spanish());
    // A reference, not a copy: draws made here advance the builder's own generator. An extra
    // sample in unit 4 would shift the accent texts of unit 5 and the AltGr texts of unit 8.
    Gen& gen = b.gen();
    using T = LessonType;
    Curriculum c;
    // The unit number is given twice, to Unit and to b.unit, and the two must agree. The word
    // texts at the end use only the home-row letters a, s, d, g and l.
    c.units << Unit{1, u"Fila de descanso"_s, u"La base: a s d f g h j k l"_s,
                    b.homeRowUnit(b.unit(1),
                                  {u"Posición: F y J"_s, u"Práctica F J"_s, u"D y K"_s, u"S y L"_s,
                                   u"A y G"_s, u"G y H"_s, u"Repaso fila de descanso"_s,
                                   u"Primeras palabras"_s, u"Examen Unidad 1"_s},
                                  {u"la las sal gas"_s, u"ala sala gala da"_s})};
    c.units << Unit{2, u"Fila superior"_s, u"Hacia arriba: q w e r t y u i o p"_s,
                    b.topRowUnit(b.unit(2),
                                 {u"E e I"_s, u"R y U"_s, u"T e Y"_s, u"W y O"_s, u"Q y P"_s,
                                  u"Repaso fila superior"_s, u"Palabras (superior + base)"_s,
                                  u"Velocidad fila superior"_s, u"Examen Unidad 2"_s},
                                 u"ñ"_s, kTop)};
    // kBottom goes before kTop; both are QStringLists, so swapping them would still compile and
    // quietly change the words of the lessons.
    c.units << Unit{3, u"Fila inferior"_s, u"Hacia abajo: z x c v b n m  (¡alfabeto completo!)"_s,
                    b.bottomRowUnit(b.unit(3),
                                    {u"V y N"_s, u"B y M"_s, u"C y Z"_s, u"X"_s,
                                     u"Repaso fila inferior"_s, u"Palabras (alfabeto completo)"_s,
                                     u"Velocidad fila inferior"_s, u"Examen Unidad 3 — Alfabeto"_s},
                                    {u"sxs xx x sx xs xax exa"_s, u"examen taxi texto exacto"_s},
                                    kBottom, kTop, {u"Palabras difíciles"_s, u"Repaso"_s})};
    {
        // next() is called once per lesson in the order they are appended, so a lesson inserted in
        // the middle moves the ids of those after it.
        UnitIds id = b.unit(4);
        QList<Lesson> l;
        // The last argument lists the keys being introduced. In this function each newKeys lesson
        // made with b.lesson gives it, while drills, word lessons and tests leave it out.
        l << b.lesson(id.next(), 14, {u"ñ ñ ñ lñl jñj ñañ"_s, u"niño año señor baño"_s},
                      u"Ñ tecla directa"_s, T::newKeys, {u"ñ"_s});
        {
            const QString a = gen.sample(kEnye, 7);
            // Named bb because a local b would hide the builder that the next line needs. Separate
            // statements also fix the draw order, a first.
            const QString bb = gen.sample(kEnye, 7);
            l << b.lesson(id.next(), 14, {a, bb}, u"Palabras con ñ"_s, T::words);
        }
        // draw is asked for 24 from a list of 14, while each sample call in this function stays
        // below the size of its list.
        l << b.lesson(id.next(), 18, {gen.draw(kEnye, 24)}, u"Velocidad ñ"_s, T::speed);
        l << b.lesson(id.next(), 16, {gen.sample(kEnye, 9)}, u"Examen Unidad 4"_s, T::test);
        c.units << Unit{4, u"La eñe"_s, u"La tecla ñ (a la derecha de la L)"_s, l};
    }
    {
        UnitIds id = b.unit(5);
        QList<Lesson> l;
        l << b.accentKey(id.next(), u"Á y É"_s, u"á"_s, {u"más"_s, u"está"_s, u"árbol"_s, u"área"_s});
        l << b.accentKey(id.next(), u"É"_s, u"é"_s,
                         {u"también"_s, u"después"_s, u"época"_s, u"café"_s});
        l << b.accentKey(id.next(), u"Í"_s, u"í"_s,
                         {u"así"_s, u"aquí"_s, u"día"_s, u"país"_s, u"línea"_s});
        // Introduces ó with words that all hold ú, as the lesson was written.
        l << b.accentKey(id.next(), u"Ó y Ú"_s, u"ó"_s,
                         {u"número"_s, u"público"_s, u"según"_s, u"música"_s});
        // ü comes from the ¨ dead key, whereas the accentTitles set in spanish() name the ´ key;
        // this lesson goes through b.lesson with two texts of its own. After it, pingüino may turn
        // up in the kAccent samples below.
        l << b.lesson(id.next(), 14, {u"pingüino vergüenza"_s, u"bilingüe antigüedad"_s},
                      u"Diéresis ü"_s, T::newKeys, {u"ü"_s});
        {
            const QString a = gen.sample(kAccent, 7);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Repaso de tildes"_s, T::drill);
        }
        {
            const QString a = gen.sample(kAccent, 8);
            const QString bb = gen.sample(kAccent, 8);
            l << b.lesson(id.next(), 14, {a, bb}, u"Palabras con tilde"_s, T::words);
        }
        l << b.lesson(id.next(), 16, {gen.sample(kAccent, 10)}, u"Examen Unidad 5"_s, T::test);
        c.units << Unit{5, u"Las tildes"_s,
                        u"Tecla muerta: ´ y luego la vocal (á é í ó ú), ¨ + u = ü"_s, l};
    }
    // Five key titles pair with the five texts, then come review, speed and exam. Each text starts
    // by setting its digits between strokes of a home key, from f4f and f5f to ñ0ñ, so ñ must be
    // known from unit 4.
    c.units << Unit{6, u"Números"_s, u"La fila de números: 1 2 3 4 5 6 7 8 9 0"_s,
                    b.digitsUnit(b.unit(6),
                                 {u"4 y 5"_s, u"3 y 6"_s, u"2 y 7"_s, u"1 y 8"_s, u"9 y 0"_s,
                                  u"Repaso de números"_s, u"Velocidad números"_s,
                                  u"Examen Unidad 6"_s},
                                 {u"f4f f5f 44 55 45 54 4 5"_s, u"d3d j6j 33 66 36 63 3 6"_s,
                                  u"s2s j7j 22 77 27 72 2 7"_s, u"a1a k8k 11 88 18 81 1 8"_s,
                                  u"l9l ñ0ñ 99 00 90 09 9 0"_s})};
    {
        UnitIds id = b.unit(7);
        QList<Lesson> l;
        l << b.lesson(id.next(), 16, {u"uno, dos, tres. fin. sí, no."_s, u"a, b, c. d. e, f."_s},
                      u"Coma y punto"_s, T::newKeys, {u","_s, u"."_s});
        l << b.lesson(id.next(), 16, {u"¿qué? ¿cómo? ¿dónde?"_s, u"¿quién es? ¿qué tal?"_s},
                      u"Interrogación ¿ ?"_s, T::newKeys, {u"¿"_s, u"?"_s});
        l << b.lesson(id.next(), 16, {u"¡hola! ¡sí! ¡vamos!"_s, u"¡muy bien! ¡adiós!"_s},
                      u"Exclamación ¡ !"_s, T::newKeys, {u"¡"_s, u"!"_s});
        l << b.lesson(id.next(), 16, {u"a; b: c; uno: dos;"_s, u"nota: alto; sigue;"_s},
                      u"Punto y coma, dos puntos"_s, T::newKeys, {u";"_s, u":"_s});
        l << b.lesson(id.next(), 16, {u"a-b c-d sur-este"_s, u"este-oeste mar-azul"_s},
                      u"Guion y signos"_s, T::drill);
        l << b.lesson(id.next(), 18, {u"¿qué tal? ¡muy bien!"_s, u"¿quién? sí. ¡claro!"_s},
                      u"Repaso de puntuación"_s, T::drill);
        l << b.lesson(id.next(), 18, {u"¿cómo estás? ¡muy bien!"_s, u"uno, dos y tres."_s},
                      u"Examen Unidad 7"_s, T::test);
        c.units << Unit{7, u"Puntuación"_s, u"Signos de apertura ¡ ¿ y puntuación"_s, l};
    }
    {
        UnitIds id = b.unit(8);
        QList<Lesson> l;
        // Digits from unit 6 and the colon and full stop from unit 7 return here and in kAltGr, so
        // this unit cannot move ahead of them.
        l << b.lesson(id.next(), 16, {u"a@b.es ana@correo.es"_s, u"5 € 10 € precio: 9 €"_s},
                      u"Arroba @ y euro €"_s, T::newKeys, {u"@"_s, u"€"_s});
        l << b.lesson(id.next(), 16, {u"{x} {a b} [1] [ok]"_s, u"{uno} [dos] {tres}"_s},
                      u"Llaves { } y corchetes [ ]"_s, T::newKeys,
                      {u"{"_s, u"}"_s, u"["_s, u"]"_s});
        {
            const QString a = gen.sample(kAltGr, 6);
            const QString bb = gen.sample(kAltGr, 6);
            l << b.lesson(id.next(), 16, {a, bb}, u"Repaso AltGr"_s, T::symbols);
        }
        l << b.lesson(id.next(), 18, {u"info@correo.es 5 € {x}"_s, u"[ok] [a b] €uro"_s},
                      u"Examen Unidad 8"_s, T::test);
        c.units << Unit{8, u"Símbolos AltGr"_s, u"Tercer nivel: mantener AltGr (⌥ Opción en Mac)"_s, l};
    }
    // The first four titles go with the four entries of kBlocks, the next two with kShort and
    // kMedium, and the last is the exam. A fifth block would need a title of its own at the
    // matching place.
    c.units << Unit{9, u"Palabras comunes"_s, u"Las palabras españolas más frecuentes"_s,
                    b.frequentWordsUnit(b.unit(9),
                                        {u"Palabras frecuentes I"_s, u"Palabras frecuentes II"_s,
                                         u"Palabras frecuentes III"_s, u"Palabras frecuentes IV"_s,
                                         u"Palabras cortas — velocidad"_s,
                                         u"Palabras medias — velocidad"_s, u"Examen Unidad 9"_s},
                                        kBlocks, kShort, kMedium)};
    // Takes the three word sources of unit 9 plus kAccent, so it relies on the accents of unit 5
    // as well. The four list arguments are told apart by position.
    c.units << Unit{10, u"Velocidad y certificación"_s, u"Pruebas cronometradas y examen final"_s,
                    b.speedUnit(b.unit(10),
                                {u"1 min: palabras fáciles"_s, u"1 min: palabras comunes"_s,
                                 u"2 min: resistencia"_s, u"Precisión"_s, u"Velocidad números"_s,
                                 u"Examen final"_s},
                                {u"Palabras"_s, u"Palabras medias"_s, u"Tildes"_s}, kBlocks, kShort,
                                kMedium, kAccent)};
    return c;
}

} // namespace tavora::typing
