import { Check, Mail, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { t } from '../i18n';
import { Button, Chip, ErrorLine, HUES, Suggestions, Waiting } from '../ui';
import {
  answerPending,
  focusMessageField,
  sendMessage,
  useConversation,
  type AssistantBubble,
  type UserBubble,
} from './conversation';

function Said({ bubble: { text, about } }: { bubble: UserBubble }) {
  return (
    <div className="bubble is-user">
      {about && (
        <p className="bubble-about pv-row">
          <Mail size={12} /> <span className="pv-ellipsis">{about}</span>
        </p>
      )}
      <p>{text}</p>
    </div>
  );
}

function answer(approved: boolean) {
  focusMessageField();
  void answerPending(approved);
}

function sendExample(example: string) {
  focusMessageField();
  void sendMessage(example);
}

function Decision({ approved, last }: { approved?: boolean; last: boolean }) {
  if (approved !== undefined || !last)
    return (
      <Chip icon={approved ? Check : X} color={approved ? HUES.green : null}>
        {t(approved ? 'ast.accepted' : approved === false ? 'ast.refused' : 'ast.unanswered')}
      </Chip>
    );
  return (
    <div className="pv-row">
      <Button small variant="primary" onClick={() => answer(true)}>
        {t('ast.yes')}
      </Button>
      <Button small onClick={() => answer(false)}>
        {t('ast.no')}
      </Button>
    </div>
  );
}

function Answered({ bubble: { text, steps, pending, approved }, last }: { bubble: AssistantBubble; last: boolean }) {
  return (
    <>
      {steps.length > 0 && (
        <div className="pv-row pv-wrap">
          {steps.map(({ label, ok }, index) => (
            <Chip key={index} icon={ok ? Check : X} color={ok ? null : HUES.red}>
              {ok ? label : t('ast.stepFailed', { label })}
            </Chip>
          ))}
        </div>
      )}
      {pending ? (
        <div className="bubble is-action">
          <p className="pv-eyebrow">{t('ast.confirm')}</p>
          <p>{text}</p>
          <Decision approved={approved} last={last} />
        </div>
      ) : (
        text && <p className="bubble">{text}</p>
      )}
    </>
  );
}

export function Bubbles() {
  const { bubbles, request, error, target } = useConversation();
  const log = useRef<HTMLDivElement>(null);
  useEffect(() => {
    log.current!.scrollTop = 0;
    // A long answer is read from its start, where an action names its recipients.
    log.current!.querySelector('.bubble:last-child')?.scrollIntoView({ block: 'start' });
  }, [bubbles, request, error]);

  return (
    <div ref={log} className="assistant-log">
      <div role="log">
        <p className="bubble">{t('ast.hello')}</p>
        {bubbles.length === 0 && (
          <Suggestions
            keys={target ? ['ast.exMail1', 'ast.exMail2'] : ['ast.ex1', 'ast.ex2', 'ast.ex3']}
            onPick={sendExample}
          />
        )}
        {bubbles.map((bubble, index) =>
          bubble.from === 'user' ? (
            <Said key={index} bubble={bubble} />
          ) : (
            <Answered key={index} bubble={bubble} last={index === bubbles.length - 1} />
          ),
        )}
        {request && <Waiting label={t('ast.thinking')} />}
        <ErrorLine error={error} />
      </div>
    </div>
  );
}
