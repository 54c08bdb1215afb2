import { AlarmClock } from 'lucide-react';
import type { MailRow } from '../bridge';
import { t, type TextKey } from '../i18n';
import { formatMoment } from '../i18n/format';
import { daysLaterAt, parseDate } from '../lib/dates';
import { setReminder } from '../mailbox/actions/marks';
import { rowKey } from '../mailbox/model/mail';
import { useMailbox } from '../mailbox/state';
import { Chip, futureTimeItems, HUES, IconButton, openMenu, type MenuItems } from '../ui';

const REMINDER_HOUR = 9;

function reminderMenu(row: MailRow): MenuItems {
  const now = new Date();
  const daysToMonday = (8 - now.getDay()) % 7 || 7;
  const after = (days: number) => daysLaterAt(now, days, REMINDER_HOUR);
  const times: [TextKey, Date][] = [
    ['reminder.tomorrow', after(1)],
    ['reminder.monday', after(daysToMonday)],
    ['reminder.week', after(7)],
  ];
  const title = t('reminder.set');
  return [{ title }, ...futureTimeItems(times, { title }, (at) => setReminder(row, at))];
}

export function ReminderControl({ row }: { row: MailRow }) {
  const reminder = useMailbox(({ reminders }) => reminders.get(rowKey(row)));
  if (!reminder)
    return (
      <IconButton
        icon={AlarmClock}
        label={t('reminder.set')}
        aria-haspopup="menu"
        onClick={(event) => openMenu(event, reminderMenu(row))}
      />
    );
  return (
    <Chip
      icon={AlarmClock}
      color={HUES.amber}
      title={t('reminder.title')}
      removeLabel={t('reminder.remove')}
      onRemove={() => setReminder(row, null)}
    >
      {formatMoment(parseDate(reminder.at))}
    </Chip>
  );
}
