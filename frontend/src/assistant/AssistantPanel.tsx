import { ArrowUp, Bot, Mail, Mic, RotateCcw, X } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { t } from '../i18n';
import { Chip, Form, IconButton, TextArea, useDebounced } from '../ui';
import { Bubbles } from './Bubbles';
import {
  appendToInput,
  clearTarget,
  MESSAGE_FIELD_ID,
  resetConversation,
  sendMessage,
  setInput,
  showAssistant,
  targetLabel,
  useConversation,
} from './conversation';
import { DictationBar } from './dictation/DictationBar';
import { useDictation } from './dictation/useDictation';
import './assistant.css';

const FOCUS_DELAY_MS = 50;

function MessageForm() {
  const { input, target, request } = useConversation();
  const field = useRef<HTMLTextAreaElement>(null);
  const dictation = useDictation((heard) => {
    appendToInput(heard);
    field.current?.focus();
  });
  // The menu that asked about a mail gives the focus back as it closes.
  useDebounced(() => field.current?.focus(), FOCUS_DELAY_MS, [target]);
  // Sending and each step of dictation turn off or take away the button that was pressed. Without the focus, the
  // keys typed next would go to the mailbox behind the panel, where j opens the next mail and Delete trashes it.
  useEffect(() => {
    const focused = document.activeElement;
    if (!focused || focused === document.body || (focused as HTMLButtonElement).disabled) field.current?.focus();
  }, [dictation.state, request]);

  function sendOnEnter(event: KeyboardEvent) {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void sendMessage(input);
  }

  return (
    <Form className="assistant-form" onSubmit={() => sendMessage(input)}>
      <DictationBar dictation={dictation} />
      {target && (
        <Chip icon={Mail} color="var(--accent)" removeLabel={t('ast.aboutClear')} onRemove={clearTarget}>
          {targetLabel(target)}
        </Chip>
      )}
      <div className="pv-row">
        <TextArea
          ref={field}
          id={MESSAGE_FIELD_ID}
          rows={2}
          aria-label={t('ast.message')}
          placeholder={t(target ? 'ast.aboutPlaceholder' : 'ast.placeholder')}
          value={input}
          onChange={setInput}
          onKeyDown={sendOnEnter}
        />
        <IconButton
          icon={Mic}
          label={t('ast.mic')}
          disabled={dictation.state.phase !== 'idle'}
          onClick={dictation.begin}
        />
        <IconButton
          type="submit"
          className="assistant-send"
          icon={ArrowUp}
          label={t('ast.send')}
          disabled={request !== null || !input.trim()}
        />
      </div>
    </Form>
  );
}

/** The mailbox stays usable behind the panel, so its shortcuts are kept from the keys pressed in here. */
function keepKey(event: KeyboardEvent) {
  event.stopPropagation();
  if (event.key === 'Escape') showAssistant(false);
}

export function AssistantPanel() {
  return (
    <aside className="assistant" aria-label={t('ast.name')} tabIndex={-1} onKeyDown={keepKey}>
      <header className="pv-row">
        <span className="pv-card-icon pv-tinted">
          <Bot size={18} />
        </span>
        <div className="pv-grow">
          <h2>{t('ast.name')}</h2>
          <p className="pv-hint">{t('ast.sub')}</p>
        </div>
        <IconButton icon={RotateCcw} label={t('ast.reset')} onClick={resetConversation} />
        <IconButton icon={X} label={t('ast.close')} onClick={() => showAssistant(false)} />
      </header>
      <Bubbles />
      <MessageForm />
    </aside>
  );
}
