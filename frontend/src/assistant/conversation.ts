import { create } from 'zustand';
import { api, type ChatResponse, type ChatStep, type ChatTurn, type PendingAction } from '../bridge';
import { errorText } from '../lib/errors';
import { announce, type AssistantTarget } from '../lib/pageEvents';
import { INBOX } from '../mailbox/model/mail';
import { useShell } from '../shell/state';

export interface UserBubble {
  from: 'user';
  text: string;
  /** Names the mail that came with the message. */
  about: string | null;
}

export interface AssistantBubble {
  from: 'assistant';
  text: string;
  steps: ChatStep[];
  pending: PendingAction | null;
  approved?: boolean;
}

const EMPTY = {
  bubbles: [] as (UserBubble | AssistantBubble)[],
  /** What the model has been told. Only the native side reads it. */
  history: [] as ChatTurn[],
  target: null as AssistantTarget | null,
  /** The target that `history` already names. */
  namedTarget: null as AssistantTarget | null,
  /** Stands for the request under way, if there is one. */
  request: null as object | null,
  error: null as string | null,
};

export const useConversation = create(() => ({ open: false, input: '', ...EMPTY }));

export const showAssistant = (open: boolean) => useConversation.setState({ open });
export const askAbout = (target: AssistantTarget) => useConversation.setState({ open: true, target });
export const clearTarget = () => useConversation.setState({ target: null });
export const resetConversation = () => useConversation.setState(EMPTY);
export const setInput = (input: string) => useConversation.setState({ input });
export const appendToInput = (text: string) =>
  useConversation.setState(({ input }) => ({ input: input ? `${input} ${text}` : text }));

export const targetLabel = ({ subject, from }: AssistantTarget) => subject || from;

export const MESSAGE_FIELD_ID = 'assistant-message';

/** For a control that goes once pressed: the focus stays in the panel, where the next message is written. */
export const focusMessageField = () => document.getElementById(MESSAGE_FIELD_ID)?.focus();

/** A stranger wrote this text, and it goes into the user's own message: it must not be able to leave its quotes. */
const confined = (text: string) => text.replace(/[\n\v\f\r\u0085\u2028\u2029]+/g, ' ').replace(/[«»\]]/g, '');

export function mailContextLine({ account_id, uid, folder, from, from_email, subject }: AssistantTarget) {
  const tool = folder === INBOX ? 'plivet_get_message' : `plivet_read_server_message (folder « ${folder} »)`;
  return (
    `[Mail visé : account_id « ${account_id} », uid ${uid}, dossier « ${folder} », ` +
    `de ${confined(from)} <${confined(from_email)}>, objet « ${confined(subject)} ». ` +
    `Lis-le d'abord avec ${tool}, puis fais ce qui suit pour CE mail.]`
  );
}

function show({ reply, steps, pending = null, history }: ChatResponse) {
  const text = pending?.summary ?? reply ?? '';
  const added: AssistantBubble[] = text || pending || steps.length ? [{ from: 'assistant', text, steps, pending }] : [];
  useConversation.setState(({ bubbles }) => ({ history, bubbles: [...bubbles, ...added] }));
}

/** Runs one turn and says whether it was answered. What comes back after a reset is not shown. */
async function takeTurn(ask: (providerId: string, history: ChatTurn[]) => Promise<ChatResponse>) {
  const request = {};
  const isCurrent = () => useConversation.getState().request === request;
  useConversation.setState({ request, error: null });
  try {
    const response = await ask(useShell.getState().providerId, useConversation.getState().history);
    if (response.steps.length > 0) announce('plivet:mailbox-changed');
    if (isCurrent()) show(response);
    return isCurrent();
  } catch (failure) {
    if (isCurrent()) useConversation.setState({ error: errorText(failure) });
    return false;
  } finally {
    if (isCurrent()) useConversation.setState({ request: null });
  }
}

export async function sendMessage(typed: string) {
  const { request, bubbles, target, namedTarget, input } = useConversation.getState();
  const text = typed.trim();
  if (request || !text) return;
  const mail = target === namedTarget ? null : target;
  const message = mail ? `${mailContextLine(mail)}\n${text}` : text;
  const said: UserBubble = { from: 'user', text, about: mail && targetLabel(mail) };
  // An example picked leaves the field to what the user was writing there.
  useConversation.setState({ input: typed === input ? '' : input, bubbles: [...bubbles, said] });
  if (await takeTurn((providerId, history) => api.assistantChat(providerId, history, message)))
    useConversation.setState({ namedTarget: target });
  else giveBack(said, typed);
}

/** A message that the model never had is written again in the field, unless the user has started another there. */
function giveBack(said: UserBubble, typed: string) {
  useConversation.setState(({ bubbles, input }) =>
    bubbles.includes(said) && !input ? { input: typed, bubbles: bubbles.filter((bubble) => bubble !== said) } : {},
  );
}

/** Answers the action of the last bubble. It is never offered again: it may have run even if the turn then fails. */
export async function answerPending(approved: boolean) {
  const { request, bubbles } = useConversation.getState();
  const last = bubbles.at(-1);
  if (request || last?.from !== 'assistant' || !last.pending || last.approved !== undefined) return;
  const { pending } = last;
  useConversation.setState({ bubbles: [...bubbles.slice(0, -1), { ...last, approved }] });
  await takeTurn((providerId, history) => api.assistantConfirm(providerId, history, pending, approved));
}
