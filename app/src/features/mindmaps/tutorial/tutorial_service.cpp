/*
 * Holds the script of the guided tour and the state of a running one. The script comes in two
 * parts, a table of step behaviour and a table of texts for each language, which buildSteps joins
 * by position into one list. start() loads that list, advance() moves through it, and
 * reportAction() calls advance() when the user has done what the current step waits for.
 * reportPosition() only moves the spotlight. Listeners learn of changes through changed(), which
 * is sent after the fields are set, and then read the new state back.
 */
#include "tutorial_service.h"

#include <cmath>

namespace tavora::mindmaps {

namespace {

// Used both for the {MOD} placeholder in the texts and for the key chips, so a sentence and the
// chips next to it show the same key.
const QString kModifier = QStringLiteral("⌘");

// What a step does, apart from its words. It is kept separate from the texts so that the behaviour
// is written once and is the same in all languages. A field left out keeps the default given here,
// so an empty pair of braces is a plain step with no spotlight, no keys and nothing to wait for.
struct StepBlueprint {
    // Empty for a step that the user leaves with Next. An empty optional is unequal to every
    // action, so reportAction cannot move such a step on.
    std::optional<TutorialAction> awaitedAction;
    SpotlightStyle spotlightStyle = SpotlightStyle::none;
    // Set for the palette button and the fold step. In the layout test it puts the bubble under
    // the circle even where there is plenty of room above.
    bool bubbleBelow = false;
    // Gives the step one key combination, the modifier together with K. It wins over showsEscape
    // if both are set, because buildSteps asks for it first.
    bool showsModifierK = false;
    bool showsEscape = false;
    // Marks the step in which a new node makes its parent foldable. The service only hands the
    // flag on; in the editor page test the parent of the created node then becomes the fold
    // target.
    bool marksFoldTarget = false;
    // Turns the reported point to the other side of the node. In the page test a report at 60 to
    // the right of the root ends up as a spotlight 60 to its left, where the next step wants its
    // plus button.
    bool spotlightLeftEdge = false;
    // Makes advance() forget the old spotlight on entering the step, since the root has to be
    // located afresh and the last reported point belongs to some other node.
    bool spotlightRoot = false;
};

using A = TutorialAction;
using S = SpotlightStyle;

// Entry i belongs to text pair i in every language, so a step that is added, removed or moved here
// needs the same change in all the text tables. With too few entries the compiler fills the rest
// with plain steps and says nothing; too many do not compile. From index 3 to 12 each step awaits
// an action, and the others are left with Next. The editing steps form a chain: nodeSelected at 3,
// nodeCreated at 4, editStarted at 5, editEnded at 6.
const StepBlueprint kBlueprints[kTutorialStepCount] = {
    {},
    {},
    {.spotlightStyle = S::key, .bubbleBelow = true, .showsModifierK = true},
    {.awaitedAction = A::nodeSelected, .spotlightStyle = S::circle, .spotlightRoot = true},
    {.awaitedAction = A::nodeCreated, .spotlightStyle = S::circle},
    {.awaitedAction = A::editStarted, .spotlightStyle = S::circle},
    {.awaitedAction = A::editEnded, .spotlightStyle = S::circle, .showsEscape = true},
    {.awaitedAction = A::nodeSelected, .spotlightStyle = S::circle},
    {.awaitedAction = A::nodeCreated, .spotlightStyle = S::circle, .marksFoldTarget = true},
    {.awaitedAction = A::foldToggled, .spotlightStyle = S::circle, .bubbleBelow = true},
    {.awaitedAction = A::nodeSelected,
     .spotlightStyle = S::circle,
     .spotlightLeftEdge = true,
     .spotlightRoot = true},
    {.awaitedAction = A::nodeCreated, .spotlightStyle = S::circle},
    {.awaitedAction = A::textNodeCreated},
    {},
    {},
    {},
    {},
    {.showsModifierK = true},
};

using Pairs = QList<QStringList>;

// The reference table and the fallback for the others. buildSteps reads it with at() and no check
// of its own, so it must hold a complete pair for each of the kTutorialStepCount steps. In each
// pair the title comes first and the body second.
Pairs english()
{
    // Literals that follow each other without a comma are joined into one string, so the commas
    // decide what a pair contains. With the comma after a title missing, the pair has one entry
    // and counts as incomplete. With an extra comma inside a body it has three, and the text after
    // that comma is never shown. A line that breaks between words needs its space before the
    // closing quote.
    return {
        {"Welcome!", "Let's take a quick interactive tour — I'll guide you step by step."},
        {"Your Infinite Canvas",
         "Pinch to zoom, drag to pan. Your map can grow in any direction. Tap Next when ready."},
        {"Your Power Tool",
         "Press {MOD}K (or tap the button above) to open the Command Palette — every feature in "
         "one place! Tap Next to continue."},
        {"Select a Node",
         "Tap the central node to select it — action buttons will appear around it."},
        {"Add a Child Node",
         "+ buttons appeared! Tap the + on the RIGHT to branch off a new idea."},
        {"Rename the Node", "Double-tap the new node to edit its label."},
        {"Type and Confirm",
         "Type a name for this idea, then press Escape or tap outside to save."},
        {"Select Your Node", "Tap the node you just named to select it again."},
        {"Grow the Branch", "Tap + to add another child node — this makes the branch foldable!"},
        {"Fold a Branch",
         "Click anywhere on the empty canvas (not on a node) to close open panels. Then tap the "
         "orange circle at the edge of the node to hide its children. To unfold, hover over the "
         "node and tap the orange circle again."},
        {"Branch the Other Way",
         "Let's go left! Tap the central node to select it, then we'll add a branch on the other "
         "side."},
        {"Add a Left Branch",
         "Tap the + on the LEFT side to create a branch in the other direction."},
        {"Add a Text Box",
         "Tap 'Add Text' in the toolbar above ↑ to place a floating text label. Drag this bubble "
         "by its handle if it covers the toolbar."},
        {"Focus Mode",
         "Select a node, then tap 'Focus' in the toolbar ↑ to dim everything except that node and "
         "its branch — great for presentations. Tap 'Focus' again to exit."},
        {"Test Mode",
         "Tap 'Test' in the toolbar ↑ — node labels are hidden so you can quiz yourself. Reveal a "
         "node by tapping it. Tap 'Test' again to exit."},
        {"Multi-Select",
         "Tap 'Select' ↑ to enter selection mode. DRAG across the canvas — a grey rectangle "
         "appears. Release to select every node inside it. Then click one of the selected nodes "
         "and drag to move them all together."},
        {"Delete & Style",
         "Select a node with the Select tool, then tap 'Amend' ↑ — the panel lets you copy or "
         "delete the node's style. After copying, click anywhere on the canvas to paste that "
         "style onto nodes there. Tap Next."},
        {"🎉 You're All Set!",
         "You've mastered the essentials. Use {MOD}K anytime to discover every feature. Happy "
         "mapping!"},
    };
}

// Speaks to the reader with the informal du. The words Next, 'Add Text', 'Focus', 'Test', 'Select'
// and 'Amend' stay in English here and in the other tables, so that the words to look for on the
// screen are the same in each language.
Pairs german()
{
    // The fold text asks for two things, a click on the empty canvas and then a tap on the orange
    // circle. Only the second is awaited by the step, as foldToggled, so the click on the canvas
    // does not move the tour.
    return {
        {"Willkommen!", "Lass uns eine kurze interaktive Tour machen — ich führe dich Schritt für "
                        "Schritt."},
        {"Deine unendliche Leinwand",
         "Zum Zoomen die Finger spreizen, zum Verschieben ziehen. Deine Map kann in jede Richtung "
         "wachsen. Tippe Next, wenn du bereit bist."},
        {"Dein Power-Tool",
         "Drücke {MOD}K (oder tippe oben auf den Button) um die Command Palette zu öffnen – alle "
         "Features an einem Ort! Tippe Next zum Fortfahren."},
        {"Wähle einen Knoten",
         "Tippe auf den zentralen Knoten, um ihn auszuwählen — um ihn herum erscheinen "
         "Aktionsbuttons."},
        {"Füge einen Unterknoten hinzu",
         "+ Buttons sind erschienen! Tippe auf das + RECHTS, um eine neue Idee abzuzweigen."},
        {"Benenne den Knoten um",
         "Tippe doppelt auf den neuen Knoten, um seinen Text zu bearbeiten."},
        {"Tippen und bestätigen",
         "Gib der Idee einen Namen und drücke dann Escape oder tippe daneben, um zu speichern."},
        {"Wähle deinen Knoten", "Tippe auf den Knoten, den du gerade benannt hast, um ihn erneut "
                                "auszuwählen."},
        {"Lass den Zweig wachsen", "Tippe auf +, um einen weiteren Unterknoten hinzuzufügen — so "
                                   "wird der Zweig einklappbar!"},
        {"Klappe einen Zweig ein",
         "Klicke irgendwo auf die leere Leinwand (nicht auf einen Knoten), um offene Panels zu "
         "schließen. Tippe dann auf den orangen Kreis am Rand des Knotens, um seine Unterknoten "
         "auszublenden. Zum Ausklappen fahre über den Knoten und tippe erneut auf den orangen "
         "Kreis."},
        {"Verzweige in die andere Richtung",
         "Jetzt nach links! Tippe auf den zentralen Knoten, um ihn auszuwählen, dann fügen wir "
         "einen Zweig auf der anderen Seite hinzu."},
        {"Füge einen linken Zweig hinzu",
         "Tippe auf das + LINKS, um einen Zweig in die andere Richtung zu erstellen."},
        {"Füge ein Textfeld hinzu",
         "Tippe oben in der Toolbar auf 'Add Text' ↑, um ein schwebendes Textfeld zu platzieren. "
         "Ziehe diese Sprechblase an ihrem Griff, wenn sie die Toolbar verdeckt."},
        {"Fokusmodus",
         "Wähle einen Knoten und tippe dann in der Toolbar auf 'Focus' ↑, um alles außer diesem "
         "Knoten und seinem Zweig abzudunkeln — ideal für Präsentationen. Tippe erneut auf "
         "'Focus', um ihn zu beenden."},
        {"Testmodus",
         "Tippe in der Toolbar auf 'Test' ↑ — die Knotentexte werden ausgeblendet, damit du dich "
         "selbst abfragen kannst. Tippe auf einen Knoten, um ihn aufzudecken. Tippe erneut auf "
         "'Test', um ihn zu beenden."},
        {"Mehrfachauswahl",
         "Tippe auf 'Select' ↑, um den Auswahlmodus zu starten. ZIEHE über die Leinwand — ein "
         "graues Rechteck erscheint. Lass los, um jeden Knoten darin auszuwählen. Klicke dann auf "
         "einen der ausgewählten Knoten und ziehe, um alle zusammen zu verschieben."},
        {"Löschen & Stil",
         "Wähle mit dem Select-Werkzeug einen Knoten und tippe dann auf 'Amend' ↑ — im Panel "
         "kannst du den Stil des Knotens kopieren oder löschen. Klicke nach dem Kopieren irgendwo "
         "auf die Leinwand, um den Stil dort auf Knoten zu übertragen. Tippe Next."},
        {"🎉 Alles bereit!",
         "Du beherrschst jetzt das Wichtigste. Nutze {MOD}K jederzeit, um alle Features zu "
         "entdecken. Viel Spaß beim Mappen!"},
    };
}

// The capitals in DERECHA and IZQUIERDO carry the instruction. The steps await nodeCreated
// whatever the side, and the service does not compare sides, so the words alone tell the user
// where to tap.
Pairs spanish()
{
    // The command palette has a translated name here, paleta de comandos, while the German table
    // keeps the English one. Nothing looks the name up, so either way works; it has to stay the
    // same within the table only for the reader's sake.
    return {
        {"¡Bienvenido!", "Hagamos un recorrido interactivo rápido: te guiaré paso a paso."},
        {"Tu lienzo infinito",
         "Pellizca para hacer zoom y arrastra para moverte. Tu mapa puede crecer en cualquier "
         "dirección. Toca Next cuando estés listo."},
        {"Tu herramienta clave",
         "Pulsa {MOD}K (o toca el botón de arriba) para abrir la paleta de comandos: ¡todas las "
         "funciones en un solo lugar! Toca Next para continuar."},
        {"Selecciona un nodo",
         "Toca el nodo central para seleccionarlo: aparecerán botones de acción a su alrededor."},
        {"Añade un nodo hijo",
         "¡Aparecieron botones +! Toca el + de la DERECHA para ramificar una nueva idea."},
        {"Renombra el nodo", "Toca dos veces el nuevo nodo para editar su etiqueta."},
        {"Escribe y confirma",
         "Escribe un nombre para esta idea y pulsa Escape o toca fuera para guardar."},
        {"Selecciona tu nodo", "Toca el nodo que acabas de nombrar para seleccionarlo de nuevo."},
        {"Haz crecer la rama", "Toca + para añadir otro nodo hijo: ¡así la rama se podrá plegar!"},
        {"Pliega una rama",
         "Haz clic en cualquier parte vacía del lienzo (no en un nodo) para cerrar los paneles "
         "abiertos. Luego toca el círculo naranja del borde del nodo para ocultar sus hijos. Para "
         "desplegar, pasa el cursor sobre el nodo y vuelve a tocar el círculo naranja."},
        {"Ramifica hacia el otro lado",
         "¡Vamos a la izquierda! Toca el nodo central para seleccionarlo y añadiremos una rama en "
         "el otro lado."},
        {"Añade una rama a la izquierda",
         "Toca el + del lado IZQUIERDO para crear una rama en la otra dirección."},
        {"Añade un cuadro de texto",
         "Toca 'Add Text' en la barra de herramientas ↑ para colocar una etiqueta de texto "
         "flotante. Arrastra esta burbuja por su asa si tapa la barra."},
        {"Modo enfoque",
         "Selecciona un nodo y toca 'Focus' en la barra ↑ para atenuar todo excepto ese nodo y su "
         "rama: ideal para presentaciones. Toca 'Focus' otra vez para salir."},
        {"Modo prueba",
         "Toca 'Test' en la barra ↑: las etiquetas se ocultan para que te pongas a prueba. Toca un "
         "nodo para revelarlo. Toca 'Test' otra vez para salir."},
        {"Selección múltiple",
         "Toca 'Select' ↑ para entrar en el modo de selección. ARRASTRA por el lienzo: aparece un "
         "rectángulo gris. Suelta para seleccionar todos los nodos que contiene. Después haz clic "
         "en uno de ellos y arrastra para moverlos todos juntos."},
        {"Eliminar y estilo",
         "Selecciona un nodo con la herramienta Select y toca 'Amend' ↑: el panel te permite "
         "copiar o eliminar el estilo del nodo. Tras copiar, haz clic en el lienzo para pegar ese "
         "estilo en los nodos de ahí. Toca Next."},
        {"🎉 ¡Todo listo!",
         "Ya dominas lo esencial. Usa {MOD}K cuando quieras para descubrir todas las funciones. "
         "¡Feliz mapeo!"},
    };
}

// Names the key Échap in the text. The chip beside it comes from showsEscape and reads Esc in
// every language, so the two differ here by design of the tables, which hold words and no key
// chips.
Pairs french()
{
    // Apostrophes inside words and the quotes around button names are the same character, as in
    // l'outil and 'Amend'. A blanket replacement of one changes the other too.
    return {
        {"Bienvenue !", "Faisons une visite interactive rapide — je te guide pas à pas."},
        {"Ta toile infinie",
         "Pince pour zoomer, fais glisser pour te déplacer. Ta carte peut grandir dans toutes les "
         "directions. Touche Next quand tu es prêt."},
        {"Ton outil clé",
         "Appuie sur {MOD}K (ou touche le bouton ci-dessus) pour ouvrir la palette de commandes — "
         "toutes les fonctions au même endroit ! Touche Next pour continuer."},
        {"Sélectionne un nœud",
         "Touche le nœud central pour le sélectionner — des boutons d'action apparaissent autour."},
        {"Ajoute un nœud enfant",
         "Des boutons + sont apparus ! Touche le + à DROITE pour lancer une nouvelle idée."},
        {"Renomme le nœud", "Touche deux fois le nouveau nœud pour modifier son libellé."},
        {"Écris et valide",
         "Donne un nom à cette idée, puis appuie sur Échap ou touche à côté pour enregistrer."},
        {"Sélectionne ton nœud", "Touche le nœud que tu viens de nommer pour le sélectionner à "
                                 "nouveau."},
        {"Fais grandir la branche",
         "Touche + pour ajouter un autre nœud enfant — la branche devient repliable !"},
        {"Replie une branche",
         "Clique n'importe où sur la toile vide (pas sur un nœud) pour fermer les panneaux "
         "ouverts. Touche ensuite le cercle orange au bord du nœud pour masquer ses enfants. Pour "
         "déplier, survole le nœud et touche à nouveau le cercle orange."},
        {"Branche de l'autre côté",
         "Partons à gauche ! Touche le nœud central pour le sélectionner, puis ajoutons une "
         "branche de l'autre côté."},
        {"Ajoute une branche à gauche",
         "Touche le + du côté GAUCHE pour créer une branche dans l'autre direction."},
        {"Ajoute une zone de texte",
         "Touche 'Add Text' dans la barre d'outils ↑ pour placer un texte flottant. Fais glisser "
         "cette bulle par sa poignée si elle cache la barre."},
        {"Mode focus",
         "Sélectionne un nœud, puis touche 'Focus' dans la barre ↑ pour assombrir tout sauf ce "
         "nœud et sa branche — idéal pour présenter. Touche 'Focus' à nouveau pour quitter."},
        {"Mode test",
         "Touche 'Test' dans la barre ↑ — les libellés sont masqués pour que tu t'interroges. "
         "Touche un nœud pour le révéler. Touche 'Test' à nouveau pour quitter."},
        {"Sélection multiple",
         "Touche 'Select' ↑ pour passer en mode sélection. FAIS GLISSER sur la toile — un "
         "rectangle gris apparaît. Relâche pour sélectionner tous les nœuds qu'il contient. "
         "Clique ensuite sur l'un d'eux et fais glisser pour les déplacer ensemble."},
        {"Supprimer et style",
         "Sélectionne un nœud avec l'outil Select, puis touche 'Amend' ↑ — le panneau permet de "
         "copier ou supprimer le style du nœud. Après la copie, clique sur la toile pour coller "
         "ce style sur les nœuds à cet endroit. Touche Next."},
        {"🎉 Tout est prêt !",
         "Tu maîtrises l'essentiel. Utilise {MOD}K à tout moment pour découvrir toutes les "
         "fonctions. Bonne cartographie !"},
    };
}

// Calls the key Esc in the body, the same word as on the chip. The bodies name the buttons in the
// middle of running sentences, so a renamed toolbar button means a search through the text of
// steps 13 to 17.
Pairs italian()
{
    // The arrow after a button or toolbar name points up from the bubble to the toolbar. It makes
    // sense only while the toolbar is above the bubble, which is also why step 13 explains how to
    // drag the bubble away if it covers the bar.
    return {
        {"Benvenuto!", "Facciamo un breve tour interattivo: ti guido passo dopo passo."},
        {"La tua tela infinita",
         "Pizzica per lo zoom, trascina per spostarti. La tua mappa può crescere in ogni "
         "direzione. Tocca Next quando sei pronto."},
        {"Il tuo strumento chiave",
         "Premi {MOD}K (o tocca il pulsante in alto) per aprire la palette dei comandi: tutte le "
         "funzioni in un unico posto! Tocca Next per continuare."},
        {"Seleziona un nodo",
         "Tocca il nodo centrale per selezionarlo: intorno appariranno i pulsanti di azione."},
        {"Aggiungi un nodo figlio",
         "Sono apparsi i pulsanti +! Tocca il + a DESTRA per diramare una nuova idea."},
        {"Rinomina il nodo", "Tocca due volte il nuovo nodo per modificarne l'etichetta."},
        {"Scrivi e conferma",
         "Scrivi un nome per questa idea, poi premi Esc o tocca fuori per salvare."},
        {"Seleziona il tuo nodo",
         "Tocca il nodo che hai appena nominato per selezionarlo di nuovo."},
        {"Fai crescere il ramo",
         "Tocca + per aggiungere un altro nodo figlio: così il ramo diventa richiudibile!"},
        {"Richiudi un ramo",
         "Fai clic in un punto vuoto della tela (non su un nodo) per chiudere i pannelli aperti. "
         "Poi tocca il cerchio arancione sul bordo del nodo per nasconderne i figli. Per "
         "riaprire, passa sul nodo e tocca di nuovo il cerchio arancione."},
        {"Dirama dall'altra parte",
         "Andiamo a sinistra! Tocca il nodo centrale per selezionarlo, poi aggiungeremo un ramo "
         "dall'altro lato."},
        {"Aggiungi un ramo a sinistra",
         "Tocca il + sul lato SINISTRO per creare un ramo nell'altra direzione."},
        {"Aggiungi una casella di testo",
         "Tocca 'Add Text' nella barra degli strumenti ↑ per inserire un testo mobile. Trascina "
         "questo fumetto dalla maniglia se copre la barra."},
        {"Modalità focus",
         "Seleziona un nodo, poi tocca 'Focus' nella barra ↑ per attenuare tutto tranne quel nodo "
         "e il suo ramo: perfetto per le presentazioni. Tocca di nuovo 'Focus' per uscire."},
        {"Modalità test",
         "Tocca 'Test' nella barra ↑: le etichette vengono nascoste per metterti alla prova. "
         "Tocca un nodo per rivelarlo. Tocca di nuovo 'Test' per uscire."},
        {"Selezione multipla",
         "Tocca 'Select' ↑ per entrare in modalità selezione. TRASCINA sulla tela: appare un "
         "rettangolo grigio. Rilascia per selezionare tutti i nodi al suo interno. Poi fai clic "
         "su uno dei nodi selezionati e trascina per spostarli tutti insieme."},
        {"Elimina e stile",
         "Seleziona un nodo con lo strumento Select, poi tocca 'Amend' ↑: il pannello ti permette "
         "di copiare o eliminare lo stile del nodo. Dopo la copia, fai clic sulla tela per "
         "incollare quello stile sui nodi lì. Tocca Next."},
        {"🎉 Tutto pronto!",
         "Ora conosci l'essenziale. Usa {MOD}K in qualsiasi momento per scoprire ogni funzione. "
         "Buona mappatura!"},
    };
}

// Stored under the bare code pt. Codes are compared as a whole, so a code with a region such as
// pt-BR does not find this table and gets English, unless the caller shortens it first.
Pairs portuguese()
{
    // The third body mentions the button above, which fits because that step is shown with its
    // bubble below the palette button. If bubbleBelow is changed there, this wording has to change
    // in all languages.
    return {
        {"Bem-vindo!", "Vamos fazer um tour interativo rápido — vou guiar você passo a passo."},
        {"Sua tela infinita",
         "Faça pinça para ampliar e arraste para mover. Seu mapa pode crescer em qualquer "
         "direção. Toque em Next quando estiver pronto."},
        {"Sua ferramenta poderosa",
         "Pressione {MOD}K (ou toque no botão acima) para abrir a paleta de comandos — todos os "
         "recursos em um só lugar! Toque em Next para continuar."},
        {"Selecione um nó",
         "Toque no nó central para selecioná-lo — botões de ação vão aparecer ao redor dele."},
        {"Adicione um nó filho",
         "Botões + apareceram! Toque no + à DIREITA para ramificar uma nova ideia."},
        {"Renomeie o nó", "Toque duas vezes no novo nó para editar o rótulo."},
        {"Digite e confirme",
         "Digite um nome para esta ideia e pressione Esc ou toque fora para salvar."},
        {"Selecione seu nó", "Toque no nó que você acabou de nomear para selecioná-lo de novo."},
        {"Faça o ramo crescer",
         "Toque em + para adicionar outro nó filho — assim o ramo pode ser recolhido!"},
        {"Recolha um ramo",
         "Clique em qualquer área vazia da tela (não em um nó) para fechar os painéis abertos. "
         "Depois toque no círculo laranja na borda do nó para ocultar os filhos. Para expandir, "
         "passe o cursor sobre o nó e toque no círculo laranja de novo."},
        {"Ramifique para o outro lado",
         "Vamos para a esquerda! Toque no nó central para selecioná-lo e adicionaremos um ramo do "
         "outro lado."},
        {"Adicione um ramo à esquerda",
         "Toque no + do lado ESQUERDO para criar um ramo na outra direção."},
        {"Adicione uma caixa de texto",
         "Toque em 'Add Text' na barra de ferramentas ↑ para colocar um texto flutuante. Arraste "
         "este balão pela alça se ele cobrir a barra."},
        {"Modo foco",
         "Selecione um nó e toque em 'Focus' na barra ↑ para escurecer tudo exceto esse nó e seu "
         "ramo — ótimo para apresentações. Toque em 'Focus' de novo para sair."},
        {"Modo teste",
         "Toque em 'Test' na barra ↑ — os rótulos ficam ocultos para você se testar. Toque em um "
         "nó para revelá-lo. Toque em 'Test' de novo para sair."},
        {"Seleção múltipla",
         "Toque em 'Select' ↑ para entrar no modo de seleção. ARRASTE pela tela — aparece um "
         "retângulo cinza. Solte para selecionar todos os nós dentro dele. Depois clique em um "
         "dos nós selecionados e arraste para mover todos juntos."},
        {"Excluir e estilo",
         "Selecione um nó com a ferramenta Select e toque em 'Amend' ↑ — o painel permite copiar "
         "ou excluir o estilo do nó. Depois de copiar, clique na tela para colar esse estilo nos "
         "nós ali. Toque em Next."},
        {"🎉 Tudo pronto!",
         "Você domina o essencial. Use {MOD}K a qualquer momento para descobrir todos os "
         "recursos. Bons mapas!"},
    };
}

// Addresses the reader in the singular with masculine forms, as in gotowy, nazwałeś and mógł, so
// new sentences have to use the same form to read as one voice.
Pairs polish()
{
    // Tapping the plus in step 9 is what makes the fold of step 10 possible, so the texts of these
    // two belong together. The same goes for steps 11 and 12, where the first promises the left
    // branch that the second adds.
    return {
        {"Witaj!", "Zróbmy krótką interaktywną wycieczkę — poprowadzę cię krok po kroku."},
        {"Twoje nieskończone płótno",
         "Uszczypnij, aby powiększyć, przeciągnij, aby przesunąć. Twoja mapa może rosnąć w każdym "
         "kierunku. Stuknij Next, gdy będziesz gotowy."},
        {"Twoje główne narzędzie",
         "Naciśnij {MOD}K (lub stuknij przycisk u góry), aby otworzyć paletę poleceń — wszystkie "
         "funkcje w jednym miejscu! Stuknij Next, aby kontynuować."},
        {"Zaznacz węzeł",
         "Stuknij węzeł centralny, aby go zaznaczyć — wokół pojawią się przyciski akcji."},
        {"Dodaj węzeł podrzędny",
         "Pojawiły się przyciski +! Stuknij + po PRAWEJ, aby rozgałęzić nowy pomysł."},
        {"Zmień nazwę węzła", "Stuknij dwukrotnie nowy węzeł, aby edytować jego etykietę."},
        {"Wpisz i zatwierdź",
         "Wpisz nazwę tego pomysłu, a potem naciśnij Escape lub stuknij obok, aby zapisać."},
        {"Zaznacz swój węzeł", "Stuknij węzeł, który właśnie nazwałeś, aby znów go zaznaczyć."},
        {"Rozbuduj gałąź",
         "Stuknij +, aby dodać kolejny węzeł podrzędny — gałąź będzie można zwinąć!"},
        {"Zwiń gałąź",
         "Kliknij w dowolnym pustym miejscu płótna (nie na węźle), aby zamknąć otwarte panele. "
         "Potem stuknij pomarańczowe kółko przy krawędzi węzła, aby ukryć jego dzieci. Aby "
         "rozwinąć, najedź na węzeł i ponownie stuknij pomarańczowe kółko."},
        {"Rozgałęź w drugą stronę",
         "Idziemy w lewo! Stuknij węzeł centralny, aby go zaznaczyć, a dodamy gałąź po drugiej "
         "stronie."},
        {"Dodaj lewą gałąź",
         "Stuknij + po LEWEJ stronie, aby utworzyć gałąź w przeciwnym kierunku."},
        {"Dodaj pole tekstowe",
         "Stuknij 'Add Text' na pasku narzędzi ↑, aby umieścić pływający tekst. Przeciągnij ten "
         "dymek za uchwyt, jeśli zasłania pasek."},
        {"Tryb skupienia",
         "Zaznacz węzeł, a potem stuknij 'Focus' na pasku ↑, aby przyciemnić wszystko poza tym "
         "węzłem i jego gałęzią — świetne do prezentacji. Stuknij 'Focus' ponownie, aby wyjść."},
        {"Tryb testu",
         "Stuknij 'Test' na pasku ↑ — etykiety węzłów zostaną ukryte, żebyś mógł się sprawdzić. "
         "Stuknij węzeł, aby go odkryć. Stuknij 'Test' ponownie, aby wyjść."},
        {"Zaznaczanie wielu",
         "Stuknij 'Select' ↑, aby włączyć tryb zaznaczania. PRZECIĄGNIJ po płótnie — pojawi się "
         "szary prostokąt. Puść, aby zaznaczyć wszystkie węzły w środku. Potem kliknij jeden z "
         "zaznaczonych węzłów i przeciągnij, aby przesunąć wszystkie razem."},
        {"Usuwanie i styl",
         "Zaznacz węzeł narzędziem Select, a potem stuknij 'Amend' ↑ — panel pozwala skopiować "
         "lub usunąć styl węzła. Po skopiowaniu kliknij płótno, aby wkleić ten styl na tamtejsze "
         "węzły. Stuknij Next."},
        {"🎉 Wszystko gotowe!",
         "Opanowałeś podstawy. Używaj {MOD}K w każdej chwili, aby odkrywać wszystkie funkcje. "
         "Miłego mapowania!"},
    };
}

// Uses the polite Anda throughout. The words node, toolbar and Command Palette are kept as
// loanwords, so they match the English table and are not forgotten translations.
Pairs indonesian()
{
    return {
        {"Selamat datang!", "Ayo ikuti tur interaktif singkat — saya akan memandu langkah demi "
                            "langkah."},
        {"Kanvas Tanpa Batas",
         "Cubit untuk memperbesar, seret untuk menggeser. Peta Anda bisa tumbuh ke segala arah. "
         "Ketuk Next jika sudah siap."},
        {"Alat Andalan Anda",
         "Tekan {MOD}K (atau ketuk tombol di atas) untuk membuka Command Palette — semua fitur di "
         "satu tempat! Ketuk Next untuk melanjutkan."},
        {"Pilih Sebuah Node",
         "Ketuk node tengah untuk memilihnya — tombol aksi akan muncul di sekitarnya."},
        {"Tambahkan Node Anak",
         "Tombol + muncul! Ketuk + di sebelah KANAN untuk mencabangkan ide baru."},
        {"Ganti Nama Node", "Ketuk dua kali node baru untuk mengedit labelnya."},
        {"Ketik dan Konfirmasi",
         "Ketik nama untuk ide ini, lalu tekan Escape atau ketuk di luar untuk menyimpan."},
        {"Pilih Node Anda", "Ketuk node yang baru Anda beri nama untuk memilihnya lagi."},
        {"Kembangkan Cabang",
         "Ketuk + untuk menambah node anak lagi — cabang ini jadi bisa dilipat!"},
        {"Lipat Sebuah Cabang",
         "Klik di mana saja pada kanvas kosong (bukan pada node) untuk menutup panel yang "
         "terbuka. Lalu ketuk lingkaran oranye di tepi node untuk menyembunyikan anak-anaknya. "
         "Untuk membuka, arahkan kursor ke node dan ketuk lingkaran oranye lagi."},
        {"Bercabang ke Arah Lain",
         "Ayo ke kiri! Ketuk node tengah untuk memilihnya, lalu kita tambahkan cabang di sisi "
         "lain."},
        {"Tambahkan Cabang Kiri", "Ketuk + di sisi KIRI untuk membuat cabang ke arah sebaliknya."},
        {"Tambahkan Kotak Teks",
         "Ketuk 'Add Text' di toolbar atas ↑ untuk menaruh label teks mengambang. Seret "
         "gelembung ini lewat pegangannya jika menutupi toolbar."},
        {"Mode Fokus",
         "Pilih sebuah node, lalu ketuk 'Focus' di toolbar ↑ untuk meredupkan semuanya kecuali "
         "node itu dan cabangnya — cocok untuk presentasi. Ketuk 'Focus' lagi untuk keluar."},
        {"Mode Tes",
         "Ketuk 'Test' di toolbar ↑ — label node disembunyikan agar Anda bisa menguji diri. Ketuk "
         "node untuk membukanya. Ketuk 'Test' lagi untuk keluar."},
        {"Pilih Banyak",
         "Ketuk 'Select' ↑ untuk masuk ke mode pilih. SERET di kanvas — persegi abu-abu muncul. "
         "Lepaskan untuk memilih setiap node di dalamnya. Lalu klik salah satu node terpilih dan "
         "seret untuk memindahkan semuanya bersama."},
        {"Hapus & Gaya",
         "Pilih node dengan alat Select, lalu ketuk 'Amend' ↑ — panel memungkinkan Anda menyalin "
         "atau menghapus gaya node. Setelah menyalin, klik di kanvas untuk menempelkan gaya itu "
         "ke node di sana. Ketuk Next."},
        {"🎉 Semua Siap!",
         "Anda sudah menguasai dasarnya. Gunakan {MOD}K kapan saja untuk menemukan semua fitur. "
         "Selamat memetakan!"},
    };
}

// The word nút means both a node and a button here: nút trung tâm is the central node and các nút
// thao tác are the action buttons. Replacing the word everywhere to rename one would also change
// the other.
Pairs vietnamese()
{
    // These narrow literals become QString values by being read as UTF-8, so the source has to
    // stay saved in that encoding. In another encoding the accented letters would come out wrong
    // although the code still compiles.
    return {
        {"Chào mừng!", "Cùng tham quan nhanh có tương tác nhé — mình sẽ hướng dẫn từng bước."},
        {"Khung vẽ vô hạn",
         "Chụm hai ngón để thu phóng, kéo để di chuyển. Bản đồ của bạn có thể mở rộng theo mọi "
         "hướng. Chạm Next khi sẵn sàng."},
        {"Công cụ đắc lực",
         "Nhấn {MOD}K (hoặc chạm nút phía trên) để mở bảng lệnh — mọi tính năng ở một nơi! Chạm "
         "Next để tiếp tục."},
        {"Chọn một nút",
         "Chạm vào nút trung tâm để chọn — các nút thao tác sẽ hiện ra xung quanh."},
        {"Thêm nút con",
         "Các nút + đã xuất hiện! Chạm dấu + bên PHẢI để rẽ nhánh một ý tưởng mới."},
        {"Đổi tên nút", "Chạm hai lần vào nút mới để sửa nhãn của nó."},
        {"Gõ và xác nhận", "Gõ tên cho ý tưởng này, rồi nhấn Escape hoặc chạm ra ngoài để lưu."},
        {"Chọn nút của bạn", "Chạm vào nút bạn vừa đặt tên để chọn lại."},
        {"Phát triển nhánh", "Chạm + để thêm một nút con nữa — nhánh này sẽ thu gọn được!"},
        {"Thu gọn một nhánh",
         "Nhấp vào bất kỳ chỗ trống nào trên khung vẽ (không phải trên nút) để đóng các bảng "
         "đang mở. Sau đó chạm vòng tròn màu cam ở cạnh nút để ẩn các nút con. Để mở lại, di "
         "chuột lên nút và chạm vòng tròn màu cam lần nữa."},
        {"Rẽ nhánh sang phía kia",
         "Sang trái nào! Chạm vào nút trung tâm để chọn, rồi ta sẽ thêm một nhánh ở phía bên "
         "kia."},
        {"Thêm nhánh bên trái", "Chạm dấu + ở bên TRÁI để tạo nhánh theo hướng ngược lại."},
        {"Thêm hộp văn bản",
         "Chạm 'Add Text' trên thanh công cụ ↑ để đặt một nhãn văn bản nổi. Kéo bong bóng này "
         "bằng tay cầm nếu nó che thanh công cụ."},
        {"Chế độ tập trung",
         "Chọn một nút, rồi chạm 'Focus' trên thanh công cụ ↑ để làm mờ mọi thứ trừ nút đó và "
         "nhánh của nó — rất hợp để thuyết trình. Chạm 'Focus' lần nữa để thoát."},
        {"Chế độ kiểm tra",
         "Chạm 'Test' trên thanh công cụ ↑ — nhãn các nút bị ẩn để bạn tự kiểm tra. Chạm vào một "
         "nút để hiện nó. Chạm 'Test' lần nữa để thoát."},
        {"Chọn nhiều",
         "Chạm 'Select' ↑ để vào chế độ chọn. KÉO trên khung vẽ — một hình chữ nhật xám xuất "
         "hiện. Thả ra để chọn mọi nút bên trong. Sau đó nhấp vào một nút đã chọn và kéo để di "
         "chuyển tất cả cùng lúc."},
        {"Xoá & Kiểu dáng",
         "Chọn một nút bằng công cụ Select, rồi chạm 'Amend' ↑ — bảng cho phép sao chép hoặc xoá "
         "kiểu của nút. Sau khi sao chép, nhấp vào khung vẽ để dán kiểu đó lên các nút ở đó. "
         "Chạm Next."},
        {"🎉 Bạn đã sẵn sàng!",
         "Bạn đã nắm được những điều cốt lõi. Dùng {MOD}K bất cứ lúc nào để khám phá mọi tính "
         "năng. Chúc bạn vẽ bản đồ vui vẻ!"},
    };
}

// Steps 4 and 8 have the same title, ノードを選択. A title therefore does not identify a step, and the
// tables can be matched only by position.
Pairs japanese()
{
    // Japanese has no spaces between words, so a literal that breaks inside a sentence ends
    // without one. The exceptions are breaks next to Latin text, such as the one before Next,
    // where the space is meant to be seen.
    return {
        {"ようこそ！", "さっそくインタラクティブなツアーを始めましょう。一歩ずつご案内します。"},
        {"無限のキャンバス",
         "ピンチでズーム、ドラッグで移動。マップはどの方向にも広げられます。準備ができたら "
         "Next をタップ。"},
        {"パワーツール",
         "{MOD}K を押す（または上のボタンをタップ）とコマンドパレットが開きます。すべての機能が"
         "ひとつの場所に！Next をタップして続けます。"},
        {"ノードを選択", "中央のノードをタップして選択すると、周りにアクションボタンが現れます。"},
        {"子ノードを追加",
         "+ ボタンが現れました！右側の + をタップして新しいアイデアを広げましょう。"},
        {"ノードの名前を変更", "新しいノードをダブルタップしてラベルを編集します。"},
        {"入力して確定", "このアイデアの名前を入力し、Escape を押すか外側をタップして保存します。"},
        {"ノードを選択", "今名前を付けたノードをタップして、もう一度選択します。"},
        {"枝を伸ばす",
         "+ をタップして子ノードをもうひとつ追加すると、枝を折りたためるようになります！"},
        {"枝を折りたたむ",
         "空いているキャンバス（ノード以外）をクリックして開いているパネルを閉じます。次に"
         "ノードの端にあるオレンジの円をタップして子ノードを隠します。展開するには、ノードに"
         "カーソルを合わせてもう一度オレンジの円をタップします。"},
        {"反対側に広げる",
         "左へ行きましょう！中央のノードをタップして選択し、反対側に枝を追加します。"},
        {"左に枝を追加", "左側の + をタップして、反対方向に枝を作ります。"},
        {"テキストボックスを追加",
         "上のツールバーの 'Add Text' ↑ をタップして、浮かぶテキストを置きます。ツールバーが"
         "隠れる場合は、このふきだしをハンドルでドラッグしてください。"},
        {"フォーカスモード",
         "ノードを選択してからツールバーの 'Focus' ↑ をタップすると、そのノードと枝以外が暗く"
         "なります。プレゼンに最適です。もう一度 'Focus' をタップすると終了します。"},
        {"テストモード",
         "ツールバーの 'Test' ↑ をタップすると、ノードのラベルが隠れて自分でクイズができます。"
         "ノードをタップすると表示されます。もう一度 'Test' をタップすると終了します。"},
        {"複数選択",
         "'Select' ↑ をタップして選択モードに入ります。キャンバス上をドラッグすると灰色の四角形"
         "が現れます。離すと中のノードがすべて選択されます。選択したノードのひとつをクリックして"
         "ドラッグすると、まとめて移動できます。"},
        {"削除とスタイル",
         "Select ツールでノードを選び、'Amend' ↑ をタップします。パネルでノードのスタイルを"
         "コピーまたは削除できます。コピーした後、キャンバスをクリックするとそこのノードに"
         "スタイルを貼り付けられます。Next をタップ。"},
        {"🎉 準備完了！", "基本をマスターしました。{MOD}K "
                         "でいつでもすべての機能を見つけられます。楽しいマッピングを！"},
    };
}

// Particles are attached straight to the placeholder, as in {MOD}K를 and {MOD}K로. The replacement
// puts in the bare symbol, which gives ⌘K를; a symbol with a space around it would tear the word
// apart.
Pairs korean()
{
    // Words are separated by spaces here, unlike in the Japanese table, so each literal that is
    // continued on the next line ends with one.
    return {
        {"환영합니다!", "빠른 인터랙티브 투어를 시작해요 — 한 단계씩 안내해 드릴게요."},
        {"무한 캔버스",
         "핀치로 확대하고 드래그로 이동하세요. 맵은 어느 방향으로든 커질 수 있어요. 준비되면 "
         "Next를 탭하세요."},
        {"강력한 도구",
         "{MOD}K를 누르거나 위의 버튼을 탭해 명령 팔레트를 여세요 — 모든 기능이 한곳에! Next를 "
         "탭해 계속하세요."},
        {"노드 선택", "가운데 노드를 탭해 선택하세요 — 주위에 작업 버튼이 나타나요."},
        {"하위 노드 추가", "+ 버튼이 나타났어요! 오른쪽의 +를 탭해 새 아이디어를 뻗어 보세요."},
        {"노드 이름 바꾸기", "새 노드를 두 번 탭해 레이블을 편집하세요."},
        {"입력하고 확인",
         "이 아이디어의 이름을 입력한 뒤 Escape를 누르거나 바깥을 탭해 저장하세요."},
        {"노드 선택하기", "방금 이름을 붙인 노드를 탭해 다시 선택하세요."},
        {"가지 키우기", "+를 탭해 하위 노드를 하나 더 추가하세요 — 이제 가지를 접을 수 있어요!"},
        {"가지 접기",
         "빈 캔버스(노드가 아닌 곳)를 클릭해 열린 패널을 닫으세요. 그런 다음 노드 가장자리의 "
         "주황색 원을 탭해 하위 노드를 숨기세요. 펼치려면 노드 위에 마우스를 올리고 주황색 원을 "
         "다시 탭하세요."},
        {"반대쪽으로 가지 뻗기",
         "왼쪽으로 가 봐요! 가운데 노드를 탭해 선택하면 반대쪽에 가지를 추가할게요."},
        {"왼쪽 가지 추가", "왼쪽의 +를 탭해 반대 방향으로 가지를 만드세요."},
        {"텍스트 상자 추가",
         "위쪽 도구 모음의 'Add Text' ↑를 탭해 떠 있는 텍스트를 놓으세요. 도구 모음을 가리면 이 "
         "말풍선을 손잡이로 드래그하세요."},
        {"집중 모드",
         "노드를 선택한 뒤 도구 모음의 'Focus' ↑를 탭하면 그 노드와 가지를 뺀 모든 것이 흐려져요 "
         "— 발표에 딱 좋아요. 다시 'Focus'를 탭하면 종료돼요."},
        {"테스트 모드",
         "도구 모음의 'Test' ↑를 탭하면 노드 레이블이 숨겨져 스스로 퀴즈를 풀 수 있어요. 노드를 "
         "탭하면 보여요. 다시 'Test'를 탭하면 종료돼요."},
        {"다중 선택",
         "'Select' ↑를 탭해 선택 모드로 들어가세요. 캔버스를 드래그하면 회색 사각형이 나타나요. "
         "놓으면 그 안의 모든 노드가 선택돼요. 선택한 노드 하나를 클릭하고 드래그하면 함께 "
         "이동해요."},
        {"삭제 및 스타일",
         "Select 도구로 노드를 선택한 뒤 'Amend' ↑를 탭하세요 — 패널에서 노드 스타일을 복사하거나 "
         "삭제할 수 있어요. 복사한 뒤 캔버스를 클릭하면 그곳의 노드에 스타일을 붙여 넣어요. "
         "Next를 탭하세요."},
        {"🎉 준비 완료!",
         "핵심을 모두 익혔어요. 언제든 {MOD}K로 모든 기능을 찾아보세요. 즐거운 매핑 되세요!"},
    };
}

// The only table in a right-to-left script, and isRtl() is true for its code. The strings are
// stored in reading order, and an editor may display the Latin names and the quotes in a different
// order from the one in the file, so changes are best checked on the running tour.
Pairs arabic()
{
    // The words for right and left name the real sides of the node on the canvas. They must not be
    // swapped because the text runs the other way: step 5 adds the branch on the right and step 12
    // the one on the left, as in the other tables.
    return {
        {"مرحبًا!", "لنقم بجولة تفاعلية سريعة — سأرشدك خطوة بخطوة."},
        {"لوحتك اللانهائية",
         "اقرص للتكبير واسحب للتحريك. يمكن لخريطتك أن تنمو في أي اتجاه. اضغط Next عندما تكون "
         "جاهزًا."},
        {"أداتك القوية",
         "اضغط {MOD}K (أو اضغط الزر في الأعلى) لفتح لوحة الأوامر — كل الميزات في مكان واحد! اضغط "
         "Next للمتابعة."},
        {"اختر عقدة", "اضغط العقدة المركزية لتحديدها — ستظهر أزرار الإجراءات حولها."},
        {"أضف عقدة فرعية", "ظهرت أزرار +! اضغط + على اليمين لتفرّع فكرة جديدة."},
        {"أعد تسمية العقدة", "اضغط مرتين على العقدة الجديدة لتعديل تسميتها."},
        {"اكتب وأكّد", "اكتب اسمًا لهذه الفكرة، ثم اضغط Escape أو اضغط خارجها للحفظ."},
        {"اختر عقدتك", "اضغط العقدة التي سميتها للتو لتحديدها مرة أخرى."},
        {"نمِّ الفرع", "اضغط + لإضافة عقدة فرعية أخرى — هكذا يصبح الفرع قابلًا للطي!"},
        {"اطوِ فرعًا",
         "انقر في أي مكان فارغ من اللوحة (ليس على عقدة) لإغلاق اللوحات المفتوحة. ثم اضغط الدائرة "
         "البرتقالية عند حافة العقدة لإخفاء فروعها. لفتحها، مرّر فوق العقدة واضغط الدائرة "
         "البرتقالية مرة أخرى."},
        {"تفرّع في الاتجاه الآخر",
         "لنتجه يسارًا! اضغط العقدة المركزية لتحديدها، ثم سنضيف فرعًا في الجهة الأخرى."},
        {"أضف فرعًا أيسر", "اضغط + على الجهة اليسرى لإنشاء فرع في الاتجاه المعاكس."},
        {"أضف مربع نص",
         "اضغط 'Add Text' في شريط الأدوات بالأعلى ↑ لوضع نص عائم. اسحب هذه الفقاعة من مقبضها إذا "
         "غطّت شريط الأدوات."},
        {"وضع التركيز",
         "اختر عقدة، ثم اضغط 'Focus' في شريط الأدوات ↑ لتعتيم كل شيء ما عدا تلك العقدة وفرعها — "
         "رائع للعروض. اضغط 'Focus' مرة أخرى للخروج."},
        {"وضع الاختبار",
         "اضغط 'Test' في شريط الأدوات ↑ — تُخفى تسميات العقد لتختبر نفسك. اضغط عقدة لإظهارها. "
         "اضغط 'Test' مرة أخرى للخروج."},
        {"تحديد متعدد",
         "اضغط 'Select' ↑ لدخول وضع التحديد. اسحب عبر اللوحة — يظهر مستطيل رمادي. أفلت لتحديد "
         "كل العقد داخله. ثم انقر إحدى العقد المحددة واسحب لتحريكها معًا."},
        {"الحذف والنمط",
         "اختر عقدة بأداة Select، ثم اضغط 'Amend' ↑ — تتيح لك اللوحة نسخ نمط العقدة أو حذفه. بعد "
         "النسخ، انقر في أي مكان على اللوحة للصق ذلك النمط على العقد هناك. اضغط Next."},
        {"🎉 أنت جاهز تمامًا!",
         "لقد أتقنت الأساسيات. استخدم {MOD}K في أي وقت لاكتشاف كل الميزات. خرائط سعيدة!"},
    };
}

// The placeholder stands in the middle of the sentence here, after the purpose and before the
// verb. That is possible because it is searched for in the body and needs no fixed place, so a
// translation may put it wherever its grammar asks.
Pairs bengali()
{
    // Only the source layout differs between tables. Whether a body begins beside its title or on
    // a line of its own changes nothing in the string, as long as the comma between the two
    // remains.
    return {
        {"স্বাগতম!", "চলুন একটি ছোট ইন্টারঅ্যাক্টিভ ট্যুর করি — আমি আপনাকে ধাপে ধাপে দেখিয়ে দেব।"},
        {"আপনার অসীম ক্যানভাস", "জুম করতে পিঞ্চ করুন, সরাতে ড্র্যাগ করুন। আপনার ম্যাপ যেকোনো দিকে বাড়তে "
                               "পারে। প্রস্তুত হলে Next ট্যাপ করুন।"},
        {"আপনার শক্তিশালী টুল", "কমান্ড প্যালেট খুলতে {MOD}K চাপুন (বা উপরের বোতামে ট্যাপ করুন) — সব ফিচার "
                              "এক জায়গায়! চালিয়ে যেতে Next ট্যাপ করুন।"},
        {"একটি নোড বেছে নিন",
         "কেন্দ্রীয় নোডটি বেছে নিতে সেটিতে ট্যাপ করুন — এর চারপাশে অ্যাকশন বোতাম দেখা যাবে।"},
        {"একটি উপ-নোড যোগ করুন",
         "+ বোতাম দেখা দিয়েছে! নতুন একটি আইডিয়ার শাখা বের করতে ডান দিকের + ট্যাপ করুন।"},
        {"নোডের নাম বদলান", "নতুন নোডটির লেবেল সম্পাদনা করতে সেটিতে ডাবল-ট্যাপ করুন।"},
        {"লিখুন ও নিশ্চিত করুন",
         "এই আইডিয়ার জন্য একটি নাম লিখুন, তারপর সংরক্ষণ করতে Escape চাপুন বা বাইরে ট্যাপ করুন।"},
        {"আপনার নোডটি বেছে নিন", "এইমাত্র যে নোডটির নাম দিলেন, সেটি আবার বেছে নিতে তাতে ট্যাপ করুন।"},
        {"শাখাটি বাড়ান", "আরেকটি উপ-নোড যোগ করতে + ট্যাপ করুন — এতে শাখাটি ভাঁজ করা যাবে!"},
        {"একটি শাখা ভাঁজ করুন",
         "খোলা প্যানেলগুলো বন্ধ করতে ফাঁকা ক্যানভাসের যেকোনো জায়গায় (কোনো নোডের উপর নয়) ক্লিক করুন। তারপর "
         "নোডের উপ-নোডগুলো লুকাতে এর কিনারার কমলা বৃত্তে ট্যাপ করুন। আবার খুলতে নোডের উপর কার্সর রাখুন এবং "
         "কমলা বৃত্তে আবার ট্যাপ করুন।"},
        {"অন্য দিকে শাখা বাড়ান", "চলুন বাঁ দিকে যাই! কেন্দ্রীয় নোডটি বেছে নিতে সেটিতে ট্যাপ করুন, তারপর "
                                "আমরা অন্য পাশে একটি শাখা যোগ করব।"},
        {"বাঁ দিকে একটি শাখা যোগ করুন", "উল্টো দিকে একটি শাখা তৈরি করতে বাঁ পাশের + ট্যাপ করুন।"},
        {"একটি টেক্সট বক্স যোগ করুন", "একটি ভাসমান টেক্সট লেবেল বসাতে উপরের টুলবারে 'Add Text' ↑ ট্যাপ "
                                   "করুন। এই বাবলটি টুলবার ঢেকে দিলে এর হ্যান্ডেল ধরে সরিয়ে দিন।"},
        {"ফোকাস মোড",
         "একটি নোড বেছে নিন, তারপর টুলবারে 'Focus' ↑ ট্যাপ করুন — ওই নোড ও তার শাখা ছাড়া বাকি সব ম্লান "
         "হয়ে যাবে, প্রেজেন্টেশনের জন্য দারুণ। বের হতে আবার 'Focus' ট্যাপ করুন।"},
        {"টেস্ট মোড",
         "টুলবারে 'Test' ↑ ট্যাপ করুন — নোডের লেবেলগুলো লুকানো থাকবে, যাতে আপনি নিজেকে যাচাই করতে "
         "পারেন। কোনো নোডে ট্যাপ করলে সেটি দেখা যাবে। বের হতে আবার 'Test' ট্যাপ করুন।"},
        {"একাধিক নির্বাচন", "নির্বাচন মোডে যেতে 'Select' ↑ ট্যাপ করুন। ক্যানভাস জুড়ে ড্র্যাগ করুন — একটি "
                           "ধূসর আয়তক্ষেত্র দেখা যাবে। ছেড়ে দিলে এর ভেতরের সব নোড নির্বাচিত হবে। তারপর "
                           "নির্বাচিত নোডগুলোর একটিতে ক্লিক করে ড্র্যাগ করুন, সবগুলো একসাথে সরে যাবে।"},
        {"মোছা ও স্টাইল", "Select টুল দিয়ে একটি নোড বেছে নিন, তারপর 'Amend' ↑ ট্যাপ করুন — প্যানেলে "
                         "নোডের স্টাইল কপি করা বা মোছা যায়। কপি করার পর ক্যানভাসের যেকোনো জায়গায় "
                         "ক্লিক করুন, সেখানকার নোডে ওই স্টাইল পেস্ট হবে। Next ট্যাপ করুন।"},
        {"🎉 আপনি পুরোপুরি প্রস্তুত!",
         "আপনি মূল বিষয়গুলো আয়ত্ত করেছেন। সব ফিচার খুঁজে পেতে যেকোনো সময় {MOD}K ব্যবহার করুন। শুভ ম্যাপিং!"},
    };
}

// Several titles, among them Focus Mode, Test Mode and Multi-Select, are the same as in English.
// They do not show that the fallback was used; the bodies tell the two languages apart.
Pairs filipino()
{
    return {
        {"Maligayang pagdating!", "Simulan natin ang isang mabilis na interactive na tour — "
                                  "gagabayan kita nang hakbang-hakbang."},
        {"Ang Iyong Walang Hanggang Canvas",
         "Mag-pinch para mag-zoom, mag-drag para gumalaw. Puwedeng lumaki ang map mo sa anumang "
         "direksyon. I-tap ang Next kapag handa ka na."},
        {"Ang Iyong Power Tool",
         "Pindutin ang {MOD}K (o i-tap ang button sa itaas) para buksan ang Command Palette — "
         "lahat ng feature sa iisang lugar! I-tap ang Next para magpatuloy."},
        {"Pumili ng Node",
         "I-tap ang gitnang node para piliin ito — lilitaw ang mga action button sa paligid nito."},
        {"Magdagdag ng Child Node",
         "Lumitaw ang mga + button! I-tap ang + sa KANAN para magsanga ng bagong ideya."},
        {"Palitan ang Pangalan ng Node",
         "I-double tap ang bagong node para i-edit ang label nito."},
        {"Mag-type at Kumpirmahin", "Mag-type ng pangalan para sa ideyang ito, pagkatapos ay "
                                    "pindutin ang Escape o mag-tap sa labas para i-save."},
        {"Piliin ang Iyong Node", "I-tap ang node na kapapangalan mo lang para piliin itong muli."},
        {"Palaguin ang Sanga", "I-tap ang + para magdagdag ng isa pang child node — sa ganitong "
                               "paraan, puwede nang i-fold ang sanga!"},
        {"I-fold ang Isang Sanga",
         "Mag-click kahit saan sa bakanteng canvas (hindi sa node) para isara ang mga nakabukas na "
         "panel. Pagkatapos, i-tap ang orange na bilog sa gilid ng node para itago ang mga child "
         "nito. Para i-unfold, i-hover ang node at i-tap muli ang orange na bilog."},
        {"Magsanga sa Kabilang Direksyon",
         "Pumunta tayo sa kaliwa! I-tap ang gitnang node para piliin ito, pagkatapos ay "
         "magdadagdag tayo ng sanga sa kabilang panig."},
        {"Magdagdag ng Sanga sa Kaliwa",
         "I-tap ang + sa KALIWANG bahagi para gumawa ng sanga sa kabilang direksyon."},
        {"Magdagdag ng Text Box",
         "I-tap ang 'Add Text' sa toolbar sa itaas ↑ para maglagay ng lumulutang na text label. "
         "I-drag ang bubble na ito sa hawakan nito kung natatakpan nito ang toolbar."},
        {"Focus Mode", "Pumili ng node, pagkatapos ay i-tap ang 'Focus' sa toolbar ↑ para "
                       "padilimin ang lahat maliban sa node na iyon at sa sanga nito — swak sa mga "
                       "presentasyon. I-tap muli ang 'Focus' para lumabas."},
        {"Test Mode",
         "I-tap ang 'Test' sa toolbar ↑ — itatago ang mga label ng node para ma-quiz mo ang sarili "
         "mo. I-tap ang isang node para ipakita ito. I-tap muli ang 'Test' para lumabas."},
        {"Multi-Select",
         "I-tap ang 'Select' ↑ para pumasok sa selection mode. MAG-DRAG sa canvas — lilitaw ang "
         "isang kulay-abong parihaba. Bitawan para piliin ang bawat node sa loob nito. Pagkatapos, "
         "i-click ang isa sa mga napiling node at i-drag para ilipat silang lahat nang sabay."},
        {"Burahin at Estilo",
         "Pumili ng node gamit ang Select tool, pagkatapos ay i-tap ang 'Amend' ↑ — sa panel, "
         "puwede mong kopyahin o burahin ang estilo ng node. Pagkatapos kumopya, mag-click kahit "
         "saan sa canvas para i-paste ang estilong iyon sa mga node doon. I-tap ang Next."},
        {"🎉 Handa Ka Na!", "Natutunan mo na ang mga pangunahing kaalaman. Gamitin ang {MOD}K "
                           "anumang oras para tuklasin ang bawat feature. Masayang pagma-map!"},
    };
}

// The word for a child node, ဆုံမှတ်ခွဲ, contains the word for a node, ဆုံမှတ်. Replacing the
// shorter one throughout the table therefore changes the longer one as well.
Pairs burmese()
{
    return {
        {"ကြိုဆိုပါတယ်!", "အပြန်အလှန် လမ်းညွှန်ခရီးတိုလေး စလိုက်ရအောင် — တစ်ဆင့်ချင်း လမ်းပြပေးပါမယ်။"},
        {"အဆုံးမရှိသော ကင်းဗတ်", "ချဲ့ချုံ့ရန် လက်နှစ်ချောင်းဖြင့် ညှပ်ပါ၊ ရွှေ့ရန် ဆွဲပါ။ သင့်မြေပုံသည် မည်သည့်ဘက်သို့မဆို ကြီးထွားနိုင်သည်။ "
                           "အဆင်သင့်ဖြစ်လျှင် Next ကို နှိပ်ပါ။"},
        {"သင့်အစွမ်းထက် ကိရိယာ", "အမိန့်ဘောင်ကို ဖွင့်ရန် {MOD}K ကို နှိပ်ပါ (သို့မဟုတ် အပေါ်ရှိ ခလုတ်ကို နှိပ်ပါ) — လုပ်ဆောင်ချက်အားလုံး "
                          "တစ်နေရာတည်းတွင်! ဆက်လုပ်ရန် Next ကို နှိပ်ပါ။"},
        {"ဆုံမှတ်တစ်ခု ရွေးပါ", "ဗဟိုဆုံမှတ်ကို ရွေးရန် ၎င်းကို နှိပ်ပါ — ၎င်းပတ်လည်တွင် လုပ်ဆောင်ချက်ခလုတ်များ ပေါ်လာပါမည်။"},
        {"ဆုံမှတ်ခွဲ ထည့်ပါ", "+ ခလုတ်များ ပေါ်လာပါပြီ! အိုင်ဒီယာအသစ်တစ်ခု ခွဲထုတ်ရန် ညာဘက်ရှိ + ကို နှိပ်ပါ။"},
        {"ဆုံမှတ်ကို အမည်ပြောင်းပါ", "ဆုံမှတ်အသစ်၏ အညွှန်းကို ပြင်ရန် ၎င်းကို နှစ်ချက်နှိပ်ပါ။"},
        {"ရိုက်ထည့်ပြီး အတည်ပြုပါ",
         "ဤအိုင်ဒီယာအတွက် အမည်တစ်ခု ရိုက်ထည့်ပါ၊ ထို့နောက် သိမ်းဆည်းရန် Escape ကို နှိပ်ပါ သို့မဟုတ် အပြင်ဘက်ကို နှိပ်ပါ။"},
        {"သင့်ဆုံမှတ်ကို ရွေးပါ", "ယခုလေးတင် အမည်ပေးခဲ့သော ဆုံမှတ်ကို ထပ်မံရွေးရန် ၎င်းကို နှိပ်ပါ။"},
        {"အကိုင်းကို ကြီးထွားစေပါ", "နောက်ထပ် ဆုံမှတ်ခွဲတစ်ခု ထည့်ရန် + ကို နှိပ်ပါ — ဤသို့ဖြင့် အကိုင်းကို ခေါက်သိမ်းနိုင်လာပါမည်!"},
        {"အကိုင်းတစ်ခုကို ခေါက်သိမ်းပါ", "ဖွင့်ထားသော ပန်နယ်များကို ပိတ်ရန် ကင်းဗတ်ပေါ်ရှိ လွတ်နေသောနေရာ မည်သည့်နေရာကိုမဆို "
                               "(ဆုံမှတ်ပေါ်တွင် မဟုတ်ဘဲ) နှိပ်ပါ။ ထို့နောက် ဆုံမှတ်ခွဲများကို ဖျောက်ရန် ဆုံမှတ်၏ အစွန်းရှိ လိမ္မော်ရောင် "
                               "စက်ဝိုင်းကို နှိပ်ပါ။ ပြန်ဖြန့်ရန် ဆုံမှတ်ပေါ်သို့ ကာဆာတင်ပြီး လိမ္မော်ရောင် စက်ဝိုင်းကို ထပ်နှိပ်ပါ။"},
        {"အခြားဘက်သို့ အကိုင်းခွဲပါ",
         "ဘယ်ဘက်သို့ သွားကြစို့! ဗဟိုဆုံမှတ်ကို ရွေးရန် ၎င်းကို နှိပ်ပါ၊ ထို့နောက် အခြားတစ်ဖက်တွင် အကိုင်းတစ်ခု ထည့်ပါမည်။"},
        {"ဘယ်ဘက် အကိုင်း ထည့်ပါ", "ဆန့်ကျင်ဘက် ဦးတည်ရာသို့ အကိုင်းတစ်ခု ဖန်တီးရန် ဘယ်ဘက်ရှိ + ကို နှိပ်ပါ။"},
        {"စာသားအကွက် ထည့်ပါ", "လွင့်နေသော စာသားအညွှန်းတစ်ခု ထားရန် အပေါ်ရှိ ကိရိယာဘားတွင် 'Add Text' ↑ ကို နှိပ်ပါ။ "
                          "ဤစာပူဖောင်းက ကိရိယာဘားကို ဖုံးနေပါက ၎င်း၏ လက်ကိုင်ကို ဆွဲ၍ ရွှေ့ပါ။"},
        {"အာရုံစိုက်မုဒ်", "ဆုံမှတ်တစ်ခုကို ရွေးပါ၊ ထို့နောက် ထိုဆုံမှတ်နှင့် ၎င်း၏အကိုင်းမှလွဲ၍ အားလုံးကို မှိန်စေရန် ကိရိယာဘားရှိ 'Focus' ↑ ကို "
                    "နှိပ်ပါ — တင်ပြချက်များအတွက် အလွန်ကောင်းသည်။ ထွက်ရန် 'Focus' ကို ထပ်နှိပ်ပါ။"},
        {"စစ်ဆေးမုဒ်", "ကိရိယာဘားရှိ 'Test' ↑ ကို နှိပ်ပါ — သင့်ကိုယ်သင် စစ်ဆေးနိုင်ရန် ဆုံမှတ်အညွှန်းများကို ဖျောက်ထားပါမည်။ "
                    "ဆုံမှတ်တစ်ခုကို နှိပ်၍ ပြန်ဖော်ပါ။ ထွက်ရန် 'Test' ကို ထပ်နှိပ်ပါ။"},
        {"အများအပြား ရွေးချယ်ခြင်း",
         "ရွေးချယ်မုဒ်သို့ ဝင်ရန် 'Select' ↑ ကို နှိပ်ပါ။ ကင်းဗတ်ပေါ်တွင် ဖြတ်၍ ဆွဲပါ — မီးခိုးရောင် စတုဂံတစ်ခု ပေါ်လာပါမည်။ "
         "၎င်းအတွင်းရှိ ဆုံမှတ်အားလုံးကို ရွေးရန် လွှတ်လိုက်ပါ။ ထို့နောက် ရွေးထားသော ဆုံမှတ်တစ်ခုကို နှိပ်ပြီး ဆွဲကာ အားလုံးကို တစ်ပြိုင်နက် ရွှေ့ပါ။"},
        {"ဖျက်ခြင်းနှင့် ပုံစံ", "Select ကိရိယာဖြင့် ဆုံမှတ်တစ်ခုကို ရွေးပါ၊ ထို့နောက် 'Amend' ↑ ကို နှိပ်ပါ — ပန်နယ်တွင် ဆုံမှတ်၏ ပုံစံကို "
                         "ကူးယူနိုင် သို့မဟုတ် ဖျက်နိုင်သည်။ ကူးယူပြီးနောက် ကင်းဗတ်ပေါ် မည်သည့်နေရာကိုမဆို နှိပ်၍ ထိုနေရာရှိ "
                         "ဆုံမှတ်များပေါ်သို့ ထိုပုံစံကို ကူးထည့်ပါ။ Next ကို နှိပ်ပါ။"},
        {"🎉 အားလုံး အဆင်သင့်ပါပြီ!", "အခြေခံများကို ကျွမ်းကျင်သွားပါပြီ။ လုပ်ဆောင်ချက်တိုင်းကို ရှာဖွေရန် {MOD}K ကို အချိန်မရွေး "
                               "သုံးပါ။ ပျော်ရွှင်စွာ မြေပုံဆွဲနိုင်ပါစေ!"},
    };
}

// Like the others, this table has to keep {MOD} in the bodies of steps 3 and 18, spelt exactly so.
// A misspelt placeholder is not reported; it simply appears on the screen as typed.
Pairs nepali()
{
    return {
        {"स्वागत छ!", "छोटो अन्तरक्रियात्मक भ्रमण गरौं — म तपाईंलाई चरणबद्ध रूपमा मार्गदर्शन गर्नेछु।"},
        {"तपाईंको अनन्त क्यानभास", "जुम गर्न पिन्च गर्नुहोस्, सार्न ड्र्याग गर्नुहोस्। तपाईंको म्याप जुनसुकै दिशामा "
                                "बढ्न सक्छ। तयार भएपछि Next ट्याप गर्नुहोस्।"},
        {"तपाईंको शक्तिशाली उपकरण", "Command Palette खोल्न {MOD}K थिच्नुहोस् (वा माथिको बटन ट्याप गर्नुहोस्) "
                                  "— सबै सुविधा एकै ठाउँमा! जारी राख्न Next ट्याप गर्नुहोस्।"},
        {"नोड छान्नुहोस्", "केन्द्रीय नोड छान्न त्यसमा ट्याप गर्नुहोस् — यसको वरिपरि कार्य बटनहरू देखा पर्नेछन्।"},
        {"उप-नोड थप्नुहोस्", "+ बटनहरू देखा परे! नयाँ विचारको हाँगा निकाल्न दायाँ पट्टिको + ट्याप गर्नुहोस्।"},
        {"नोडको नाम बदल्नुहोस्", "नयाँ नोडको लेबल सम्पादन गर्न त्यसमा डबल-ट्याप गर्नुहोस्।"},
        {"टाइप गरेर पुष्टि गर्नुहोस्",
         "यो विचारको नाम टाइप गर्नुहोस्, त्यसपछि सुरक्षित गर्न Escape थिच्नुहोस् वा बाहिर ट्याप गर्नुहोस्।"},
        {"आफ्नो नोड छान्नुहोस्", "भर्खरै नाम दिएको नोडलाई फेरि छान्न त्यसमा ट्याप गर्नुहोस्।"},
        {"हाँगा बढाउनुहोस्", "अर्को उप-नोड थप्न + ट्याप गर्नुहोस् — यसले हाँगालाई फोल्ड गर्न मिल्ने बनाउँछ!"},
        {"हाँगा फोल्ड गर्नुहोस्", "खुला प्यानलहरू बन्द गर्न खाली क्यानभासमा जहाँसुकै (नोडमा होइन) क्लिक गर्नुहोस्। "
                             "त्यसपछि नोडका उप-नोडहरू लुकाउन यसको किनारामा रहेको सुन्तला रङको वृत्त ट्याप "
                             "गर्नुहोस्। फेरि खोल्न नोडमाथि कर्सर राखेर सुन्तला रङको वृत्त फेरि ट्याप गर्नुहोस्।"},
        {"अर्को दिशामा हाँगा फैलाउनुहोस्",
         "अब बायाँ जाऔं! केन्द्रीय नोड छान्न त्यसमा ट्याप गर्नुहोस्, त्यसपछि हामी अर्को पट्टि हाँगा थप्नेछौं।"},
        {"बायाँ हाँगा थप्नुहोस्", "उल्टो दिशामा हाँगा बनाउन बायाँ पट्टिको + ट्याप गर्नुहोस्।"},
        {"टेक्स्ट बक्स थप्नुहोस्", "तैरिने टेक्स्ट लेबल राख्न माथिको टुलबारमा 'Add Text' ↑ ट्याप गर्नुहोस्। यो बबलले "
                            "टुलबार छोपेमा यसको ह्यान्डल समातेर सार्नुहोस्।"},
        {"फोकस मोड",
         "एउटा नोड छान्नुहोस्, त्यसपछि त्यो नोड र यसको हाँगाबाहेक सबै कुरा धमिलो पार्न टुलबारमा 'Focus' ↑ "
         "ट्याप गर्नुहोस् — प्रस्तुतीकरणका लागि उत्तम। बाहिर निस्कन फेरि 'Focus' ट्याप गर्नुहोस्।"},
        {"टेस्ट मोड", "टुलबारमा 'Test' ↑ ट्याप गर्नुहोस् — नोडका लेबलहरू लुकाइन्छन् ताकि तपाईं आफैंलाई जाँच्न "
                    "सक्नुहुन्छ। नोड देखाउन त्यसमा ट्याप गर्नुहोस्। बाहिर निस्कन फेरि 'Test' ट्याप गर्नुहोस्।"},
        {"बहु-चयन", "चयन मोडमा जान 'Select' ↑ ट्याप गर्नुहोस्। क्यानभासभरि ड्र्याग गर्नुहोस् — खरानी रङको आयत "
                   "देखा पर्छ। यसभित्रका सबै नोड छान्न छोड्नुहोस्। त्यसपछि छानिएका नोडमध्ये एउटामा क्लिक गरेर "
                   "सबैलाई सँगै सार्न ड्र्याग गर्नुहोस्।"},
        {"मेटाउने र शैली", "Select उपकरणले एउटा नोड छान्नुहोस्, त्यसपछि 'Amend' ↑ ट्याप गर्नुहोस् — प्यानलबाट "
                        "नोडको शैली प्रतिलिपि गर्न वा मेटाउन सकिन्छ। प्रतिलिपि गरेपछि, त्यहाँका नोडहरूमा त्यो "
                        "शैली टाँस्न क्यानभासमा जहाँसुकै क्लिक गर्नुहोस्। Next ट्याप गर्नुहोस्।"},
        {"🎉 तपाईं पूर्ण रूपमा तयार हुनुहुन्छ!", "तपाईंले आधारभूत कुराहरू सिक्नुभयो। सबै सुविधाहरू पत्ता लगाउन जुनसुकै "
                                        "बेला {MOD}K प्रयोग गर्नुहोस्। म्यापिङको आनन्द लिनुहोस्!"},
    };
}

// The one place that ties a language code to its table. A new language needs a function like those
// above and a line here, and its code in isRtl() as well if it is written from right to left.
// Inserting under a code that is already present would replace the earlier table without a
// warning.
TutorialTexts makeTexts()
{
    TutorialTexts texts;
    // The code that start() and buildSteps() fall back to, so it has to stay under exactly this
    // key.
    texts.insert(QStringLiteral("en"), english());
    texts.insert(QStringLiteral("ar"), arabic());
    texts.insert(QStringLiteral("bn"), bengali());
    texts.insert(QStringLiteral("de"), german());
    texts.insert(QStringLiteral("es"), spanish());
    // A three-letter code, since Filipino has none with two letters. Code that cuts language codes
    // to two letters would miss this table.
    texts.insert(QStringLiteral("fil"), filipino());
    texts.insert(QStringLiteral("fr"), french());
    texts.insert(QStringLiteral("id"), indonesian());
    texts.insert(QStringLiteral("it"), italian());
    // These are language codes and not country codes: Japanese is ja and not jp, and Korean below
    // is ko and not kr.
    texts.insert(QStringLiteral("ja"), japanese());
    texts.insert(QStringLiteral("ko"), korean());
    // As a language code, my stands for Burmese, although the same letters as a country code mean
    // Malaysia.
    texts.insert(QStringLiteral("my"), burmese());
    texts.insert(QStringLiteral("ne"), nepali());
    texts.insert(QStringLiteral("pl"), polish());
    texts.insert(QStringLiteral("pt"), portuguese());
    texts.insert(QStringLiteral("vi"), vietnamese());
    return texts;
}

} // namespace

// Turns the name sent with a canvas signal into the enum that reportAction() compares. The match
// is exact, including case, so "nodeSelected" is found and "NodeSelected" is not. An unknown name
// gives an empty result and leaves it to the caller to drop the report.
std::optional<TutorialAction> tutorialActionNamed(const QString& name)
{
    // Built on the first call and kept for later ones. A new action has to be entered here or its
    // name will not be recognised. Being listed does not mean that a step waits for it:
    // paletteOpened, focusEntered, testEntered, nodeCopied and nodePasted are known names that no
    // blueprint awaits, so reportAction() ignores them.
    static const QHash<QString, TutorialAction> names = {
        {QStringLiteral("nodeSelected"), A::nodeSelected},
        {QStringLiteral("nodeCreated"), A::nodeCreated},
        {QStringLiteral("editStarted"), A::editStarted},
        {QStringLiteral("editEnded"), A::editEnded},
        {QStringLiteral("foldToggled"), A::foldToggled},
        {QStringLiteral("paletteOpened"), A::paletteOpened},
        {QStringLiteral("textNodeCreated"), A::textNodeCreated},
        {QStringLiteral("focusEntered"), A::focusEntered},
        {QStringLiteral("testEntered"), A::testEntered},
        {QStringLiteral("nodeCopied"), A::nodeCopied},
        {QStringLiteral("nodePasted"), A::nodePasted},
    };
    // A search with an iterator and not value(), because value() would answer an unknown name with
    // a default action that looks like a real one.
    const auto it = names.constFind(name);
    if (it == names.constEnd())
        return std::nullopt;
    return *it;
}

// Gives access to the shared tables without copying them.
const TutorialTexts& tutorialTexts()
{
    // The first call builds the tables of all sixteen languages, and later calls return the same
    // object. It lives until the program ends, so the returned reference stays valid.
    static const TutorialTexts texts = makeTexts();
    return texts;
}

// The usual way in: the same as the version below, with the built-in tables.
QList<InteractiveTutorialStep> buildSteps(const QString& lang)
{
    return buildSteps(tutorialTexts(), lang);
}

// Joins texts and blueprints into the finished steps. The result has kTutorialStepCount entries
// whatever the table contains: surplus pairs are ignored, and missing ones are taken from English.
// A table with five pairs gives steps 0 to 4 in its own language and 5 to 17 in English. Taking
// the tables as a parameter lets a caller pass in others than the built-in ones.
QList<InteractiveTutorialStep> buildSteps(const TutorialTexts& texts, const QString& lang)
{
    // Read from the function and not from the given texts, so the fallback for single steps works
    // even if those texts have no English entry.
    const QList<QStringList> englishPairs = english();
    // Falls back in two stages, first to the requested language and then to the entry for English.
    // If neither is there the list is empty, and the loop below takes every pair from
    // englishPairs.
    const QList<QStringList> chosen = texts.value(lang, texts.value(QStringLiteral("en")));
    QList<InteractiveTutorialStep> steps;
    steps.reserve(kTutorialStepCount);
    // Counts the blueprints and not the pairs, since it is the behaviour that fixes how many steps
    // there are.
    for (int i = 0; i < kTutorialStepCount; ++i) {
        // Decides for each step on its own, so one incomplete pair puts a single English step into
        // an otherwise translated tour. The size must be checked before the entries are read. Only
        // the number of strings counts; an empty title or body is taken as it is.
        const QStringList pair =
            i < chosen.size() && chosen.at(i).size() >= 2 ? chosen.at(i) : englishPairs.at(i);
        const StepBlueprint& b = kBlueprints[i];
        InteractiveTutorialStep step;
        step.title = pair.at(0);
        // Works on a copy because replace() changes the string in place and the pair is constant.
        // "Press {MOD}K" becomes "Press ⌘K". Only bodies are treated this way, so a placeholder in
        // a title would be shown unchanged.
        step.body = QString(pair.at(1)).replace(QStringLiteral("{MOD}"), kModifier);
        // The outer list holds combinations and the inner one the keys of a single combination.
        // This is one combination of two keys, not two combinations. A step with neither flag gets
        // no combination here.
        if (b.showsModifierK)
            step.keyCombos = QList<QStringList>{{kModifier, QStringLiteral("K")}};
        else if (b.showsEscape)
            step.keyCombos = QList<QStringList>{{QStringLiteral("Esc")}};
        // The blueprint's settings are copied into the step because StepBlueprint is private to
        // this source file, and users of the service get to see only the finished step.
        step.awaitedAction = b.awaitedAction;
        step.spotlightStyle = b.spotlightStyle;
        step.bubbleBelow = b.bubbleBelow;
        step.marksFoldTarget = b.marksFoldTarget;
        step.spotlightLeftEdge = b.spotlightLeftEdge;
        step.spotlightRoot = b.spotlightRoot;
        // The step is declared inside the loop, so it may be moved away here; the next round
        // starts with a new one and inherits nothing.
        steps.append(std::move(step));
    }
    return steps;
}

// Fills the step list before any tour runs, and start() replaces it with the one for the chosen
// language. As this goes through tutorialTexts(), creating the first service also builds the text
// tables.
TutorialService::TutorialService(QObject* parent) : QObject(parent), m_steps(buildSteps())
{
}

// Begins the tour at its first step. It may be called while a tour is running: the index, the
// spotlight, the fold target and the steps are all set anew, so nothing of the earlier run
// remains. The signal comes last, so listeners never see the new steps with the old index.
void TutorialService::start(const QString& languageCode)
{
    // Accepts a code only if there is a table for it. For example "de" is kept, while "pt-BR" or
    // an empty code becomes "en".
    const QString code =
        tutorialTexts().contains(languageCode) ? languageCode : QStringLiteral("en");
    // Stores the code really used and not the one asked for. isRtl() reads it, and the direction
    // must suit the texts shown, which are English after a fallback.
    m_languageCode = code;
    m_steps = buildSteps(code);
    m_running = true;
    m_stepIndex = 0;
    // The point (0, 0) is the reset value here and in end() and advance(), until a report brings a
    // real position.
    m_spotlightPosition = QPointF();
    m_spotlightRadius = kDefaultSpotlightRadius;
    m_foldTarget.clear();
    emit changed();
}

// Stops the tour, whether it was finished or skipped. Clearing m_running is enough to make
// currentStep() return null, so the index, the steps and the language are left as they are, and
// start() sets them again. The fold target is cleared before the signal, so that listeners can
// take its mark away.
void TutorialService::end()
{
    m_running = false;
    m_spotlightPosition = QPointF();
    m_foldTarget.clear();
    emit changed();
}

// The gate for the rest of the service: null means that no step is being shown, and reportAction()
// gives up on it. The running flag is tested first because the index and the list keep their old
// values after the tour has ended.
const InteractiveTutorialStep* TutorialService::currentStep() const
{
    if (!m_running || m_stepIndex < 0 || m_stepIndex >= m_steps.size())
        return nullptr;
    // Points into m_steps, so it is good only until start() replaces the list. Callers have to ask
    // again after changed() and not keep the pointer.
    return &m_steps.at(m_stepIndex);
}

// Moves the tour on when the user does what the step asks for. Anything else is dropped and not
// remembered: a text box added during step 5 does not count when step 13 later waits for one.
// Returning early also keeps the spotlight of the current step from being moved by reports that do
// not belong to it.
void TutorialService::reportAction(TutorialAction action, std::optional<QPointF> screenPosition)
{
    const InteractiveTutorialStep* step = currentStep();
    // An empty awaitedAction differs from every action, so steps that are left with Next end here
    // whatever is reported.
    if (!step || step->awaitedAction != action)
        return;
    // Stored before advance(), because the point is meant for the step that follows: selecting the
    // root at index 3 reports the place that index 4 then circles. Without a position the old one
    // stays. If the next step is a root step, advance() resets it in either case.
    if (screenPosition)
        m_spotlightPosition = *screenPosition;
    // Reached only in the step that awaits the fold, as all others have returned above. The target
    // is cleared before advance() sends its signal, so listeners already find it empty.
    if (action == TutorialAction::foldToggled)
        m_foldTarget.clear();
    // Sends changed() itself, so no signal is needed here and listeners hear of the new position
    // and the new step together.
    advance();
}

// Goes to the next step, for the Next button as well as for reportAction(). It does not look at
// what the step awaits, so Next can pass over a step whose action was never done. It does not test
// m_running either and is meant for a running tour.
void TutorialService::advance()
{
    // Raised first and compared afterwards: from 16 to 17 there is still a step to show, while
    // from 17 to 18 the index equals the number of steps and the tour ends.
    ++m_stepIndex;
    if (m_stepIndex < m_steps.size()) {
        // True on entering index 3 and index 10. The old circle is dropped so that it does not
        // stay on another node until the root has been located. On other steps the position must
        // remain, since reportAction() may have stored it just before.
        if (m_steps.at(m_stepIndex).spotlightRoot) {
            m_spotlightPosition = QPointF();
            m_spotlightRadius = kDefaultSpotlightRadius;
        }
        // One call sends one signal. This branch returns after its own, and the other leaves it to
        // end().
        emit changed();
        return;
    }
    // Clears the running flag before it notifies, so listeners never meet a running tour whose
    // index is past the last step.
    end();
}

// Lets the overlay correct the spotlight while a step is shown, for instance after the window or
// the canvas has moved. Values that are not finite are refused. A NaN is unequal even to itself,
// so it would pass as news in every frame and the notifications would never stop.
void TutorialService::reportPosition(QPointF position, double radius)
{
    // The overlay reports after every frame it located a target; only news may notify.
    if (!std::isfinite(position.x()) || !std::isfinite(position.y()) || !std::isfinite(radius))
        return;
    // Both values must be unchanged to skip the report, so a radius that goes from 32 to 40 around
    // the same centre still gets through. QPointF compares with a small tolerance, which also
    // swallows rounding noise in the position.
    if (position == m_spotlightPosition && radius == m_spotlightRadius)
        return;
    // Both fields are set before the signal. If a listener answers it by reporting the same target
    // again, the comparison above stops that call, and the two do not chase each other without
    // end.
    m_spotlightPosition = position;
    m_spotlightRadius = radius;
    emit changed();
}

// Stores the node whose fold circle the tour points at. It sends no signal, so listeners notice
// the new target at the next changed(). It is cleared again by start(), by end() and by the fold
// that its step waits for.
void TutorialService::setFoldTargetNodeId(const QString& id)
{
    m_foldTarget = id;
}

// Tells whether the tour's texts run from right to left. It goes by the language stored by
// start(), after any fallback, and not by the layout direction of the application.
bool TutorialService::isRtl() const
{
    // Lists more languages than there are tables. A tour started with "he" is stored as "en", so
    // this returns false and the English texts keep their direction; once a table for such a code
    // is added, the direction follows without a change here.
    static const QStringList rtl = {QStringLiteral("ar"), QStringLiteral("he"),
                                    QStringLiteral("fa"), QStringLiteral("ur")};
    // Compares the whole code, which is sufficient because start() stores only codes that are keys
    // of the text tables, and these have no region part.
    return rtl.contains(m_languageCode);
}

} // namespace tavora::mindmaps
